#pragma once

#include "pull_request_model/PullRequest.h"

#include <QListView>

class PullRequestListModel;
class PullRequestRowDelegate;
class ScrollIndicator;
class QMenu;

/// The scrolling list of pull-request rows. A click on an entry (or Return or Space on the
/// current one) asks to open its pull request; its context menu offers "Open in Browser"
/// and "Open in Editor". Only entries in view are painted.
class PullRequestListView : public QListView {
    Q_OBJECT

public:
    explicit PullRequestListView(QWidget* parent = nullptr);

    PullRequestListModel* listModel() const { return m_model; }
    PullRequestRowDelegate* rowDelegate() const { return m_delegate; }

    /// Sets the list's model; the view does not take ownership.
    void setListModel(PullRequestListModel* model);
    void setDark(bool dark);

    /// The context menu of the entry at `index`, parented to the view; null for no entry.
    QMenu* createContextMenu(const QModelIndex& index);

Q_SIGNALS:
    void openRequested(const PullRequest& pullRequest);
    void editorRequested(const PullRequest& pullRequest);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void emitOpen(const QModelIndex& index);
    void emitEditor(const QModelIndex& index);

    PullRequestListModel* m_model = nullptr;
    PullRequestRowDelegate* m_delegate;
    ScrollIndicator* m_scrollIndicator;
    bool m_dark = false;
};
