#include "brindlecot/ui/PullRequestListModel.h"

#include "brindlecot/ui/PullRequestRowPresentation.h"

#include <QHash>
#include <QSet>

#include <algorithm>

PullRequestListModel::PullRequestListModel(std::function<bool(const PullRequest&)> isVisited,
                                           QObject* parent)
    : QAbstractListModel(parent)
    , m_isVisited(std::move(isVisited)) {}

// A flat list has no children, so any valid parent gets 0, as Qt expects of list models.
int PullRequestListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

const PullRequestRow* PullRequestListModel::rowAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.row() >= m_rows.size())
        return nullptr;
    return &m_rows.at(index.row());
}

bool PullRequestListModel::isVisited(const QModelIndex& index) const {
    const PullRequestRow* row = rowAt(index);
    // An index that rowAt() rejects and a missing callback both count as not visited.
    return row != nullptr && m_isVisited && m_isVisited(row->pullRequest());
}

QVariant PullRequestListModel::data(const QModelIndex& index, int role) const {
    const PullRequestRow* row = rowAt(index);
    if (row == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row->pullRequest().title();
    case Qt::AccessibleTextRole:
        return PullRequestRowPresentation(*row, isVisited(index), false).accessibilityLabel();
    case Qt::AccessibleDescriptionRole:
        return PullRequestRowPresentation::accessibilityHint();
    case VisitedRole:
        return isVisited(index);
    case StorageKeyRole:
        return row->id().storageKey();
    case DepthRole:
        return qint64(row->depth());
    default:
        return {};
    }
}

QHash<int, QByteArray> PullRequestListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(VisitedRole, "visited");
    names.insert(StorageKeyRole, "storageKey");
    names.insert(DepthRole, "depth");
    return names;
}

void PullRequestListModel::setRows(const QList<PullRequestRow>& rows) {
    // Every entry's checks badge takes the widest label's width. Whatever changes below repaints
    // every entry: kept ones through dataChanged, the others as they go in or out.
    m_widestChecksLabel.clear();
    for (const PullRequestRow& row : rows) {
        const QString label = row.pullRequest().checks().label();
        if (label.size() > m_widestChecksLabel.size())
            m_widestChecksLabel = label;
    }
    // With nothing kept, all entries go in at once, sharing the given list.
    const auto insertAll = [&] {
        if (rows.isEmpty())
            return;
        beginInsertRows({}, 0, int(rows.size()) - 1);
        m_rows = rows;
        endInsertRows();
    };
    // Nothing shown yet (the first list, say).
    if (m_rows.isEmpty()) {
        insertAll();
        return;
    }

    // 1. Drop the entries whose pull request is gone, in runs from the back.
    QSet<PullRequestID> incoming;
    incoming.reserve(rows.size());
    for (const PullRequestRow& row : rows)
        incoming.insert(row.id());
    for (qsizetype i = m_rows.size() - 1; i >= 0;) {
        if (incoming.contains(m_rows.at(i).id())) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && !incoming.contains(m_rows.at(first - 1).id()))
            --first;
        beginRemoveRows({}, int(first), int(i));
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // 2. Nothing kept.
    if (m_rows.isEmpty()) {
        insertAll();
        return;
    }

    // 3. Put the kept entries into their new relative order in one layout change, carrying
    //    persistent indexes along (one move per entry would cost a view relayout each).
    QHash<PullRequestID, qsizetype> newPosition;
    newPosition.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        newPosition.insert(rows.at(i).id(), i);
    const auto inNewOrder = [&](const PullRequestRow& a, const PullRequestRow& b) {
        return newPosition.value(a.id()) < newPosition.value(b.id());
    };
    if (!std::is_sorted(m_rows.cbegin(), m_rows.cend(), inNewOrder)) {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QList<PullRequestID> beforeIds;
        beforeIds.reserve(before.size());
        for (const QModelIndex& index : before)
            beforeIds.append(m_rows.at(index.row()).id());
        std::stable_sort(m_rows.begin(), m_rows.end(), inNewOrder);
        QHash<PullRequestID, int> place;
        place.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            place.insert(m_rows.at(i).id(), int(i));
        QModelIndexList after;
        after.reserve(before.size());
        for (const PullRequestID& id : beforeIds)
            after.append(index(place.value(id)));
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // 4. Walk the new order: kept entries are in place, new ones go in as runs.
    QSet<PullRequestID> kept;
    kept.reserve(m_rows.size());
    for (const PullRequestRow& row : m_rows)
        kept.insert(row.id());
    for (qsizetype target = 0; target < rows.size();) {
        if (target < m_rows.size() && m_rows.at(target).id() == rows.at(target).id()) {
            m_rows[target] = rows.at(target);
            ++target;
            continue;
        }
        qsizetype end = target + 1;
        while (end < rows.size() && !kept.contains(rows.at(end).id()))
            ++end;
        beginInsertRows({}, int(target), int(end - 1));
        m_rows.insert(target, end - target, PullRequestRow());
        for (qsizetype i = target; i < end; ++i)
            m_rows[i] = rows.at(i);
        endInsertRows();
        target = end;
    }

    // Contents may have changed under a kept identity (new entries are drawn fresh anyway).
    if (!kept.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void PullRequestListModel::visitsChanged(const std::optional<PullRequestID>& id) {
    if (m_rows.isEmpty())
        return;
    // The accessible text is announced along with the visited role because it is built from the
    // visited state too.
    if (!id) {
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1),
                           {VisitedRole, Qt::AccessibleTextRole});
        return;
    }
    // An id that is not in the list emits nothing.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id() == *id)
            Q_EMIT dataChanged(index(int(i)), index(int(i)), {VisitedRole, Qt::AccessibleTextRole});
    }
}
