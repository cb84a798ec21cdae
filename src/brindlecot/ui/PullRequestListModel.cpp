#include "brindlecot/ui/PullRequestListModel.h"

#include "brindlecot/ui/PullRequestRowPresentation.h"

#include <QHash>
#include <QSet>

PullRequestListModel::PullRequestListModel(std::function<bool(const PullRequest&)> isVisited, QObject* parent)
    : QAbstractListModel(parent)
    , m_isVisited(std::move(isVisited))
{
}

int PullRequestListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const PullRequestRow* PullRequestListModel::rowAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_rows.size())
        return nullptr;
    return &m_rows.at(index.row());
}

bool PullRequestListModel::isVisited(const QModelIndex& index) const
{
    const PullRequestRow* row = rowAt(index);
    return row != nullptr && m_isVisited && m_isVisited(row->pullRequest());
}

QVariant PullRequestListModel::data(const QModelIndex& index, int role) const
{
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

QHash<int, QByteArray> PullRequestListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(VisitedRole, "visited");
    names.insert(StorageKeyRole, "storageKey");
    names.insert(DepthRole, "depth");
    return names;
}

void PullRequestListModel::setRows(const QList<PullRequestRow>& rows)
{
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

    // 2. Walk the new order: keep, move up or insert each entry at its place.
    QHash<PullRequestID, qsizetype> position;
    position.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        position.insert(m_rows.at(i).id(), i);
    const bool anyKept = !position.isEmpty();

    for (qsizetype target = 0; target < rows.size();) {
        const PullRequestID& id = rows.at(target).id();
        if (target < m_rows.size() && m_rows.at(target).id() == id) {
            m_rows[target] = rows.at(target);
            ++target;
            continue;
        }
        const qsizetype current = anyKept ? position.value(id, -1) : -1;
        if (current >= 0 && current < m_rows.size() && m_rows.at(current).id() == id) {
            beginMoveRows({}, int(current), int(current), {}, int(target));
            PullRequestRow moved = m_rows.takeAt(current);
            m_rows.insert(target, std::move(moved));
            endMoveRows();
            for (qsizetype i = target; i <= current; ++i)
                position.insert(m_rows.at(i).id(), i);
            m_rows[target] = rows.at(target);
            ++target;
            continue;
        }
        // A run of new entries goes in at once.
        qsizetype end = target + 1;
        while (end < rows.size() && !(anyKept && position.contains(rows.at(end).id())))
            ++end;
        beginInsertRows({}, int(target), int(end - 1));
        m_rows.insert(target, end - target, PullRequestRow());
        for (qsizetype i = target; i < end; ++i)
            m_rows[i] = rows.at(i);
        endInsertRows();
        if (anyKept) {
            for (qsizetype i = target; i < m_rows.size(); ++i)
                position.insert(m_rows.at(i).id(), i);
        }
        target = end;
    }

    // Contents may have changed under a kept identity.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void PullRequestListModel::visitsChanged(const std::optional<PullRequestID>& id)
{
    if (m_rows.isEmpty())
        return;
    if (!id) {
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {VisitedRole, Qt::AccessibleTextRole});
        return;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id() == *id)
            Q_EMIT dataChanged(index(int(i)), index(int(i)), {VisitedRole, Qt::AccessibleTextRole});
    }
}
