#pragma once

#include "brindlecot/ui/ContentChoice.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class Clipboard;
class EmptyStateView;
class MenuViewState;
class PullRequestListModel;
class PullRequestListView;
class PullRequestMenuModel;
class QPushButton;
class QStackedLayout;

/// The area between the header and the footer: one view at a time, chosen from the model's
/// state and rows (see ContentChoice). Runs the rows' open and editor actions.
class ContentArea : public QWidget {
    Q_OBJECT

public:
    ContentArea(PullRequestMenuModel* model, MenuViewState* viewState,
                std::shared_ptr<Clipboard> clipboard, QWidget* parent = nullptr);
    ~ContentArea() override;

    const ContentChoice& choice() const { return m_choice; }
    /// The status or authentication view shown now; null while the list is shown.
    EmptyStateView* stateView() const { return m_stateView; }
    PullRequestListView* listView() const { return m_list; }
    PullRequestListModel* listModel() const { return m_listModel; }
    /// "Try Again" of the view shown now, or null.
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    /// "Copy gh auth login" of the authentication view, or null.
    QPushButton* copyButton() const { return m_copy; }

    void setDark(bool dark);

    /// Records the visit, then hands the address to the browser (which hides the window).
    void openPullRequest(const PullRequest& pullRequest);
    /// The editor flow: nothing while one runs; else the progress card until the model's
    /// editor operation ends, then its failure (if any) in the error card.
    void openInEditor(const PullRequest& pullRequest);

private:
    void refreshFromModel();
    void rebuildStateView();
    void retry();

    static QCoro::Task<void> runEditor(QPointer<PullRequestMenuModel> model,
                                       QPointer<MenuViewState> viewState, PullRequest pullRequest);

    PullRequestMenuModel* m_model;
    MenuViewState* m_viewState;
    std::shared_ptr<Clipboard> m_clipboard;
    QStackedLayout* m_stack;
    PullRequestListModel* m_listModel;
    PullRequestListView* m_list;
    EmptyStateView* m_stateView = nullptr;
    QPushButton* m_tryAgain = nullptr;
    QPushButton* m_copy = nullptr;
    ContentChoice m_choice;
    bool m_hasChoice = false;
    bool m_dark = false;
};
