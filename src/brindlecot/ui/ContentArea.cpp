/*
 * Keeps the shown view in step with the menu model. Both model signals lead to refreshFromModel(),
 * which updates the rows and rebuilds the state view only when the choice differs. The list lives
 * as long as this widget, while each status or sign-in view is made anew and discarded. Editor
 * progress and errors go into the shared view state, not into this widget. Work that outlasts a
 * call runs in coroutines that hold guarded pointers instead of this widget.
 */
#include "brindlecot/ui/ContentArea.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/services/ExternalNavigation.h"
#include "brindlecot/ui/EmptyStateView.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/PullRequestListModel.h"
#include "brindlecot/ui/PullRequestListView.h"
#include "brindlecot/ui/Spinner.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/Theme.h"
#include "brindlecot/ui/ThemeStyle.h"
#include "brindlecot/ui/WrappingLabel.h"
#include "platform/Clipboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The guarded pointer is taken by value, so the coroutine's frame owns its copy. Dropping the
// returned task does not cancel the refresh.
QCoro::Task<void> awaitRefresh(QPointer<PullRequestMenuModel> model) {
    if (!model)
        co_return;
    co_await model->refresh();
}

} // namespace

ContentArea::ContentArea(PullRequestMenuModel* model, MenuViewState* viewState,
                         std::shared_ptr<Clipboard> clipboard, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_viewState(viewState)
    , m_clipboard(std::move(clipboard))
    , m_stack(new QStackedLayout(this)) {
    QPointer<PullRequestMenuModel> weakModel(model);
    // The check may be asked after the menu model is gone; rows then count as not visited.
    m_listModel = new PullRequestListModel(
        [weakModel](const PullRequest& pullRequest) {
            return weakModel && weakModel->isVisited(pullRequest);
        },
        this);
    m_list = new PullRequestListView(this);
    m_list->setListModel(m_listModel);
    m_stack->addWidget(m_list);

    connect(m_list, &PullRequestListView::openRequested, this, &ContentArea::openPullRequest);
    connect(m_list, &PullRequestListView::editorRequested, this, &ContentArea::openInEditor);
    connect(m_model, &PullRequestMenuModel::stateChanged, this, &ContentArea::refreshFromModel);
    connect(m_model, &PullRequestMenuModel::rowsChanged, this, &ContentArea::refreshFromModel);
    // The signals report only later changes, so the present state is taken over here.
    refreshFromModel();
}

ContentArea::~ContentArea() = default;

void ContentArea::setDark(bool dark) {
    m_dark = dark;
    m_list->setDark(dark);
}

void ContentArea::refreshFromModel() {
    // Rows go in before the choice is made, so a list that comes to the front already holds them.
    m_listModel->setRows(m_model->rows());
    const ContentChoice choice =
        ContentChoice::choose(m_model->state(), !m_model->rows().isEmpty());
    // The flag matters on the first call: a first choice equal to the default one would otherwise
    // never be built. An unchanged choice keeps the current view, and with it the button focus and
    // the running spinner.
    if (m_hasChoice && choice == m_choice)
        return;
    m_choice = choice;
    m_hasChoice = true;
    rebuildStateView();
}

void ContentArea::rebuildStateView() {
    if (m_stateView != nullptr) {
        m_stack->removeWidget(m_stateView);
        // Deletion waits for the event loop, because this can run inside a click on the view's own
        // button: "Try Again" starts a refresh, whose state change may lead back here before the
        // click handler returns.
        m_stateView->deleteLater();
        m_stateView = nullptr;
    }
    // Both buttons are children of the discarded view; clearing the pointers keeps the accessors
    // from handing out dead widgets.
    m_tryAgain = nullptr;
    m_copy = nullptr;
    if (m_choice.kind == ContentChoice::Kind::list) {
        m_stack->setCurrentWidget(m_list);
        return;
    }

    if (m_choice.kind == ContentChoice::Kind::status) {
        m_stateView =
            new EmptyStateView(m_choice.title, m_choice.systemImage, m_choice.resourceImage, this);
        // While work is in progress there is a spinner and no button, so m_tryAgain stays null.
        if (m_choice.progress) {
            m_stateView->descriptionLayout()->addWidget(new Spinner(m_stateView), 0,
                                                        Qt::AlignHCenter);
        } else {
            m_tryAgain = new QPushButton(QStringLiteral("Try Again"), m_stateView);
            m_tryAgain->setDefault(true);
            ThemeStyle::apply(m_tryAgain);
            m_stateView->actionsLayout()->insertWidget(1, m_tryAgain);
        }
    } else {
        const QString title = m_choice.unavailable ? QStringLiteral("GitHub CLI unavailable")
                                                   : QStringLiteral("Sign in to GitHub");
        const QString symbol = m_choice.unavailable
                                   ? QStringLiteral("terminal")
                                   : QStringLiteral("person.crop.circle.badge.exclamationmark");
        m_stateView = new EmptyStateView(title, symbol, {}, this);
        auto* message = new WrappingLabel(m_choice.message, 4, m_stateView);
        message->setForegroundRole(QPalette::PlaceholderText);
        m_stateView->descriptionLayout()->addWidget(message);
        auto* hint = new QLabel(m_stateView);
        hint->setTextFormat(Qt::RichText);
        hint->setText(
            QStringLiteral("Run <code>gh auth login</code> in Terminal, then try again."));
        hint->setFont(TextStyles::font(AppFont::geist, TextStyle::callout));
        hint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        hint->setAlignment(Qt::AlignHCenter);
        hint->setWordWrap(true);
        m_stateView->descriptionLayout()->addWidget(hint);

        m_copy = new QPushButton(QStringLiteral("Copy gh auth login"), m_stateView);
        ThemeStyle::apply(m_copy);
        connect(m_copy, &QPushButton::clicked, this, [this] {
            if (m_clipboard)
                m_clipboard->setText(QStringLiteral("gh auth login"));
        });
        m_tryAgain = new QPushButton(QStringLiteral("Try Again"), m_stateView);
        m_tryAgain->setDefault(true);
        // The prominent style: filled with the accent colour.
        m_tryAgain->setStyleSheet(
            QStringLiteral("QPushButton { background-color: palette(highlight); color: "
                           "palette(highlighted-text); border: none; border-radius: 5px; "
                           "padding: 4px 12px; }"));
        m_stateView->actionsLayout()->insertWidget(1, m_copy);
        m_stateView->actionsLayout()->insertWidget(2, m_tryAgain);
    }
    // One connection serves both kinds of view; a progress view has no button to connect.
    if (m_tryAgain != nullptr)
        connect(m_tryAgain, &QPushButton::clicked, this, &ContentArea::retry);
    m_stack->addWidget(m_stateView);
    // Adding a widget to a stack that already holds the list does not bring it to the front.
    m_stack->setCurrentWidget(m_stateView);
}

void ContentArea::retry() {
    // Not kept: the model's own guard decides what a second refresh does.
    awaitRefresh(QPointer<PullRequestMenuModel>(m_model));
}

void ContentArea::openPullRequest(const PullRequest& pullRequest) {
    // Recorded before the list model is told, since its visited check asks the menu model and
    // would otherwise still find the old answer.
    m_model->recordVisit(pullRequest);
    m_listModel->visitsChanged(pullRequest.id());
    ExternalNavigation::open(pullRequest.url());
}

void ContentArea::openInEditor(const PullRequest& pullRequest) {
    // The progress text doubles as the "running" mark. It is set before the coroutine starts and
    // cleared when that ends, so a second request in between is ignored.
    if (m_viewState->editorProgress())
        return;
    m_viewState->setEditorProgress(QStringLiteral("Preparing repository…"));
    // An error left from an earlier run goes away as the new one starts.
    m_viewState->setExternalActionError(std::nullopt);
    runEditor(QPointer<PullRequestMenuModel>(m_model), QPointer<MenuViewState>(m_viewState),
              pullRequest);
}

// Static and given everything by value, because the operation may outlive this widget and the
// caller's pull request; only the frame's own copies are used after the wait.
QCoro::Task<void> ContentArea::runEditor(QPointer<PullRequestMenuModel> model,
                                         QPointer<MenuViewState> viewState,
                                         PullRequest pullRequest) {
    if (!model)
        co_return;
    // Progress may be reported after the view state is gone; such text is dropped.
    std::function<void(QString)> progress = [viewState](QString text) {
        if (viewState)
            viewState->setEditorProgress(std::move(text));
    };
    const std::optional<QString> failure = co_await model->openInEditor(pullRequest, progress);
    // Checked again after the wait, during which the view state may have been destroyed.
    if (!viewState)
        co_return;
    // Clearing the text lets the next editor request through.
    viewState->setEditorProgress(std::nullopt);
    // Success gives no failure text, which leaves the error empty.
    viewState->setExternalActionError(failure);
}
