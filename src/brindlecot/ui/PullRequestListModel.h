#pragma once

#include "pull_request_model/PullRequestID.h"
#include "pull_request_model/PullRequestRow.h"

#include <QAbstractListModel>
#include <QList>

#include <functional>

/// The rows of the menu's list as an item model. Each entry is identified by its pull
/// request's id: setRows() moves, inserts, removes and updates entries by id, so an entry
/// keeps its identity (and its place in a view) while the list changes.
class PullRequestListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        VisitedRole = Qt::UserRole + 1,
        StorageKeyRole,
        DepthRole,
    };

    /// `isVisited` answers whether a pull request counts as visited; without one none does.
    explicit PullRequestListModel(std::function<bool(const PullRequest&)> isVisited = {},
                                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(const QList<PullRequestRow>& rows);
    const QList<PullRequestRow>& rows() const { return m_rows; }
    /// The row at `index`, or null for an index of another model or out of range.
    const PullRequestRow* rowAt(const QModelIndex& index) const;
    bool isVisited(const QModelIndex& index) const;
    /// The longest checks label ("completed/total") of all rows, empty without rows. Its digits
    /// drawn at equal widths, no label of the list is wider.
    const QString& widestChecksLabel() const { return m_widestChecksLabel; }

    /// The visit of one pull request changed (or, without an id, of any): redraw its entry.
    void visitsChanged(const std::optional<PullRequestID>& id = std::nullopt);

private:
    std::function<bool(const PullRequest&)> m_isVisited;
    QList<PullRequestRow> m_rows;
    QString m_widestChecksLabel;
};
