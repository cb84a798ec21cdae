/*
 * Drives the whole menu window against a MenuFixture, whose provider, clock, clipboard and other
 * services the tests set up and read back. A typical test calls showLoaded(), acts through the
 * model, the view state or mouse and keys, and then checks the widgets. Refreshes finish in the
 * event loop, so their results are waited for, while checks without a wait state that a change
 * takes effect at once. Operations held at the provider freeze a refresh midway so that its
 * passing states can be looked at. The drawing tests grab the window and count or compare pixels.
 */
#include "fixtures/MenuFixture.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/ContentArea.h"
#include "brindlecot/ui/ContentChoice.h"
#include "brindlecot/ui/EditorCards.h"
#include "brindlecot/ui/ElidedLabel.h"
#include "brindlecot/ui/EmptyStateView.h"
#include "brindlecot/ui/MenuFooter.h"
#include "brindlecot/ui/MenuHeader.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/NotificationsAlert.h"
#include "brindlecot/ui/OptionsMenu.h"
#include "brindlecot/ui/OverlayLayer.h"
#include "brindlecot/ui/PullRequestListModel.h"
#include "brindlecot/ui/PullRequestListView.h"
#include "brindlecot/ui/RelativeTimeText.h"
#include "brindlecot/ui/Spinner.h"
#include "brindlecot/ui/Theme.h"
#include "brindlecot/ui/WindowBorderView.h"
#include "brindlecot/ui/WindowShape.h"
#include "brindlecot/ui/Wordmark.h"
#include "brindlecot/ui/WrappingLabel.h"

#include <QCursor>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using State = PullRequestMenuModel::State;
using Operation = FakePullRequestProvider::Operation;

namespace {

// Both conditions matter, since an empty result also ends in the loaded state.
bool loadedWithRows(MenuFixture& fixture) {
    return fixture.model()->state() == State::loaded() && !fixture.model()->rows().isEmpty();
}

/// Builds and shows the window and waits for the first refresh to finish.
PullRequestMenuView* showLoaded(MenuFixture& fixture) {
    PullRequestMenuView* view = fixture.build();
    view->show();
    // Failures are returned as null, because a QVERIFY in a helper would end the helper and not
    // the test. Callers check the view before using it.
    if (!QTest::qWaitForWindowExposed(view))
        return nullptr;
    // The whole refresh, not only its rows: a later showing must not find it still running.
    if (!QTest::qWaitFor(
            [&] { return loadedWithRows(fixture) && !fixture.model()->isRefreshing(); }, 20000))
        return nullptr;
    return view;
}

/// Pixels of `area` (window coordinates) drawn in the accent colour, as a focus ring is.
int accentPixels(PullRequestMenuView* view, const QRect& area, bool dark) {
    // The area's logical coordinates are used directly as image pixels, which holds at a device
    // pixel ratio of 1.
    const QImage image = view->grab().toImage();
    const QColor accent = Theme::accent(dark);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed, so slightly blended edge pixels still
            // count: 12 off in each channel makes 36 and passes, 14 in each makes 42 and does not.
            if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                    std::abs(c.blue() - accent.blue()) <
                40)
                ++count;
        }
    }
    return count;
}

/// A press and release where the desktop delivers them: to the window, which hands them on.
void clickWindow(PullRequestMenuView* view, QPoint at) {
    QTest::mouseClick(view->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

/// Distance of a pixel's centre from the centre of the nearest corner's arc, or -1 when the
/// pixel is not in a corner square.
double cornerDistance(QSize size, int x, int y) {
    // For a radius of 10, pixel (0, 0) has its centre at 0.5 and the arc's centre at 10 both ways.
    // The distance is hypot(9.5, 9.5), about 13.4, which is outside the rounded corner.
    const double r = WindowShape::cornerRadius;
    const double cx = x + 0.5 < r ? r : (x + 0.5 > size.width() - r ? size.width() - r : -1);
    const double cy = y + 0.5 < r ? r : (y + 0.5 > size.height() - r ? size.height() - r : -1);
    // A pixel along a straight edge is near the border in one direction alone, so one of the two
    // stays at -1 and the pixel is left out.
    if (cx < 0 || cy < 0)
        return -1;
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy);
}

} // namespace

// The class has no fields: each test makes the fixture or widgets it needs, so nothing but the
// application and the pointer position carries over.
class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contentChoice_data();
    void contentChoice();
    void contentFollowsTheModel();
    void tryAgainRefreshes();
    void signInViewCopiesTheCommand();
    void footerCount_data();
    void footerCount();
    void footerWarningPrefersSettingsError();
    void updatedTimeStaysCurrentOnlyWhileShown();
    void relativeTime_data();
    void relativeTime();
    void everyShowingRefreshes();
    void clickingARowRecordsTheVisitThenOpens();
    void editorFlowShowsProgressThenTheError();
    void editorFlowIgnoresASecondRequest();
    void errorCardCopiesAndDismisses();
    void longErrorScrollsInsideItsArea();
    void overlaysBlockTheColumn();
    void notificationsAlert_data();
    void notificationsAlert();
    void headerOpensTheWebsite();
    void darkSwitchDrawsDarkAndOutlines();
    void borderFollowsAppearanceAndWindow();
    void keyboardFocusIsDrawn_data();
    void keyboardFocusIsDrawn();
    void footerWarningTakesTheFreeWidth_data();
    void footerWarningTakesTheFreeWidth();
    void windowEdgeIsRounded_data();
    void windowEdgeIsRounded();
    void optionsButtonDropsItsShadeWhenTheMenuCloses_data();
    void optionsButtonDropsItsShadeWhenTheMenuCloses();
};

// The rows fix which states let existing rows show. Loading and loaded keep the list when there
// are rows, while idle, checking, failed and the two sign-in states replace it even then.
void WindowTest::contentChoice_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("hasRows");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("progress");

    // Kinds are stored as plain integers, which the test table and QCOMPARE handle without knowing
    // the enum.
    const int status = int(ContentChoice::Kind::status);
    const int list = int(ContentChoice::Kind::list);
    const int auth = int(ContentChoice::Kind::authentication);
    const QString checking = "Checking GitHub CLI authentication…";
    QTest::newRow("idle") << State::idle() << false << status << checking << "person.badge.key"
                          << true;
    // Rows from before do not show until the sign-in has been checked, so this row expects the
    // same as the one without them.
    QTest::newRow("idle with rows")
        << State::idle() << true << status << checking << "person.badge.key" << true;
    QTest::newRow("checking") << State::checkingAuthentication() << true << status << checking
                              << "person.badge.key" << true;
    QTest::newRow("loading empty")
        << State::loading() << false << status << "Loading pull requests…"
        << "arrow.triangle.pull" << true;
    QTest::newRow("loading with rows") << State::loading() << true << list << ""
                                       << "" << false;
    QTest::newRow("loaded with rows") << State::loaded() << true << list << ""
                                      << "" << false;
    QTest::newRow("loaded empty") << State::loaded() << false << status
                                  << "No pull requests involving you were found."
                                  << "tray" << false;
    QTest::newRow("failed") << State::failed("boom") << true << status << "boom"
                            << "exclamationmark.triangle" << false;
    QTest::newRow("signed out") << State::signedOut("who?") << true << auth << ""
                                << "" << false;
    QTest::newRow("unavailable") << State::unavailable("no gh") << false << auth << ""
                                 << "" << false;
}

void WindowTest::contentChoice() {
    QFETCH(State, state);
    QFETCH(bool, hasRows);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(bool, progress);
    const ContentChoice choice = ContentChoice::choose(state, hasRows);
    QCOMPARE(int(choice.kind), kind);
    QCOMPARE(choice.title, title);
    QCOMPARE(choice.systemImage, symbol);
    QCOMPARE(choice.progress, progress);
    // A resource image belongs to one case alone: loading with no rows yet. In all the other rows
    // it must be empty.
    QCOMPARE(choice.resourceImage.isEmpty(), state != State::loading() || hasRows);
    // The message and the unavailable flag are compared for the authentication kind alone, as the
    // table has no expectation for them elsewhere.
    if (choice.kind == ContentChoice::Kind::authentication) {
        QCOMPARE(choice.message, state.message());
        QCOMPARE(choice.unavailable, state.kind() == State::Kind::unavailable);
    }
}

void WindowTest::contentFollowsTheModel() {
    MenuFixture fixture;
    // Holding the authentication call keeps the model in its checking state for as long as the
    // checks below need.
    fixture.provider->hold(Operation::authentication, true);
    PullRequestMenuView* view = fixture.build();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // Waits until the call has arrived and is parked; before that, release() would have nothing to
    // let go.
    QTRY_COMPARE(fixture.provider->waiting(Operation::authentication), 1);

    ContentArea* content = view->content();
    QVERIFY(content->stateView() != nullptr);
    QCOMPARE(content->stateView()->titleLabel()->text(),
             QString("Checking GitHub CLI authentication…"));
    QVERIFY(content->stateView()->findChild<Spinner*>() != nullptr);
    // Trying again is not offered while the work is still running.
    QVERIFY(content->tryAgainButton() == nullptr);

    // The hold is lifted before the waiting call is released, so later calls go straight through.
    fixture.provider->hold(Operation::authentication, false);
    QVERIFY(fixture.provider->release(Operation::authentication));
    QTRY_VERIFY(loadedWithRows(fixture));
    // The state view is gone rather than hidden, so pointers to it or its labels must not be kept
    // across a change of state.
    QVERIFY(content->stateView() == nullptr);
    QVERIFY(content->listView()->isVisible());
    QCOMPARE(content->listModel()->rowCount(), fixture.model()->rows().size());
}

void WindowTest::tryAgainRefreshes() {
    MenuFixture fixture;
    // An empty answer leads to the loaded state with nothing to list, which is where the retry
    // button is found.
    fixture.provider->setPullRequests({});
    PullRequestMenuView* view = fixture.build();
    view->show();
    QTRY_COMPARE(fixture.model()->state(), State::loaded());
    ContentArea* content = view->content();
    QVERIFY(content->stateView() != nullptr);
    QCOMPARE(content->stateView()->titleLabel()->text(),
             QString("No pull requests involving you were found."));
    QPushButton* retry = content->tryAgainButton();
    QVERIFY(retry != nullptr);
    QCOMPARE(retry->text(), QString("Try Again"));

    // The provider gets its data before the click, so the rows can only come from the refresh that
    // the button starts.
    fixture.provider->setPullRequests(MenuFixture::samplePullRequests());
    // The count is taken just before the click. Comparing it with exactly one more shows that a
    // click starts one fetch and not several.
    const int before = fixture.provider->calls(Operation::pullRequests);
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_VERIFY(loadedWithRows(fixture));
    QCOMPARE(fixture.provider->calls(Operation::pullRequests), before + 1);
    QVERIFY(content->stateView() == nullptr);
}

void WindowTest::signInViewCopiesTheCommand() {
    MenuFixture fixture;
    fixture.provider->setAuthenticationStatus(
        AuthenticationStatus::notAuthenticated("You are not logged in."));
    // The clipboard starts with other text, so the check after the click proves that it was
    // overwritten.
    fixture.clipboard->setText("something else");
    PullRequestMenuView* view = fixture.build();
    view->show();
    QTRY_COMPARE(fixture.model()->state().kind(), State::Kind::signedOut);
    ContentArea* content = view->content();
    QCOMPARE(content->stateView()->titleLabel()->text(), QString("Sign in to GitHub"));
    const auto labels = content->stateView()->findChildren<WrappingLabel*>();
    // Searches all the wrapping labels, so the test does not depend on where the message stands
    // among them.
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](WrappingLabel* label) {
        return label->text() == "You are not logged in.";
    }));
    QVERIFY(content->copyButton() != nullptr);
    QCOMPARE(content->copyButton()->text(), QString("Copy gh auth login"));
    QTest::mouseClick(content->copyButton(), Qt::LeftButton);
    QCOMPARE(fixture.clipboard->text(), QString("gh auth login"));

    // The client goes missing: the other variant, with the same copy button.
    fixture.provider->setAuthenticationStatus(AuthenticationStatus::unavailable("gh is missing"));
    // Changing the provider alters nothing on screen by itself; the click makes the model ask
    // again.
    QTest::mouseClick(content->tryAgainButton(), Qt::LeftButton);
    QTRY_COMPARE(fixture.model()->state().kind(), State::Kind::unavailable);
    // The state view is fetched anew from the content, because the switch to the other variant may
    // have replaced it.
    QCOMPARE(content->stateView()->titleLabel()->text(), QString("GitHub CLI unavailable"));
}

// The singular is used for exactly 1, so zero reads "0 pull requests".
void WindowTest::footerCount_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "0 pull requests";
    QTest::newRow("one") << 1 << "1 pull request";
    QTest::newRow("two") << 2 << "2 pull requests";
    QTest::newRow("many") << 1000 << "1000 pull requests";
}

void WindowTest::footerCount() {
    QFETCH(int, rows);
    QFETCH(QString, text);
    QCOMPARE(MenuFooter::countText(rows), text);
}

void WindowTest::footerWarningPrefersSettingsError() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    MenuFooter* footer = view->footer();
    QCOMPARE(footer->countLabel()->text(), MenuFooter::countText(fixture.model()->rows().size()));
    QVERIFY(!footer->warningLabel()->isVisible());

    // A failure with data on screen: the rows stay, the footer warns.
    fixture.provider->setSearchFailure("search broke");
    // Rows are already on screen, so this failure goes to refreshError() and the footer instead of
    // taking over the content.
    fixture.model()->refresh();
    QTRY_VERIFY(fixture.model()->refreshError().has_value());
    QTRY_VERIFY(footer->warningLabel()->isVisible());
    QCOMPARE(footer->warningLabel()->text(), *fixture.model()->refreshError());
    // The label can be cut short when space runs out, so the tooltip must carry the whole message.
    QCOMPARE(footer->warningLabel()->toolTip(), *fixture.model()->refreshError());

    fixture.loginItem->setRegisterFailure(QString("no autostart folder"));
    // The error is expected as soon as the toggle returns, which is why the checks below do not
    // wait.
    fixture.model()->toggleLaunchAtLogin();
    QVERIFY(fixture.model()->settingsError().has_value());
    // The label showed the refresh failure until now, and the settings error must take its place.
    QCOMPARE(footer->warningLabel()->text(), *fixture.model()->settingsError());
    QCOMPARE(footer->warningLabel()->toolTip(), *fixture.model()->settingsError());
}

void WindowTest::updatedTimeStaysCurrentOnlyWhileShown() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    QLabel* updated = view->footer()->updatedLabel();
    QVERIFY(updated->isVisible());
    // The text can be compared exactly because the fixture's clock, not the real one, decides how
    // old the data is.
    QCOMPARE(updated->text(), QString("• Updated 0 sec"));
    QVERIFY(view->footer()->isTicking());

    // 125 seconds are 2 minutes and 5 seconds. Nothing tells the footer of the jump, so it is its
    // own tick that brings the text up to date, and the test waits for it.
    fixture.clock->advance(std::chrono::seconds(125));
    QTRY_COMPARE(updated->text(), QString("• Updated 2 min, 5 sec"));

    view->hide();
    // The tick must stop within hide() and start within show(), so that a hidden window does no
    // work.
    QVERIFY(!view->footer()->isTicking());
    view->show();
    QVERIFY(view->footer()->isTicking());
}

// The text keeps the largest unit and the next one below it, and drops the rest. A zero in second
// place stays, as in "3 days, 0 hr", and "day" is the unit with a plural.
void WindowTest::relativeTime_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    // A time 30 seconds ahead of now, as when clocks disagree, counts as zero rather than as a
    // negative age.
    QTest::newRow("future") << -30 << "0 sec";
    QTest::newRow("seconds") << 42 << "42 sec";
    QTest::newRow("minutes") << 61 << "1 min, 1 sec";
    QTest::newRow("hours") << 3 * 3600 + 120 << "3 hr, 2 min";
    QTest::newRow("one day") << 86400 + 3600 << "1 day, 1 hr";
    QTest::newRow("days") << 3 * 86400 << "3 days, 0 hr";
}

void WindowTest::relativeTime() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // A fixed moment in UTC keeps the result independent of the machine's clock and time zone.
    // Subtracting -30 gives 12:00:30, which is later than now.
    QCOMPARE(RelativeTimeText::format(now.addSecs(-seconds), now), text);
}

void WindowTest::everyShowingRefreshes() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    const int first = fixture.provider->calls(Operation::authentication);
    // Ensures that the first showing asked at all, so the counts below have a real base.
    QVERIFY(first >= 1);
    view->hide();
    view->show();
    // Not within the showing itself: the refresh waits for the window's frame.
    QCOMPARE(fixture.provider->calls(Operation::authentication), first);
    QTRY_COMPARE(fixture.provider->calls(Operation::authentication), first + 1);
    // The refresh has to end before the next showing; one that is still running could swallow the
    // new request and the count would stay behind.
    QTRY_COMPARE(fixture.model()->isRefreshing(), false);
    view->hide();
    view->show();
    QTRY_COMPARE(fixture.provider->calls(Operation::authentication), first + 2);
}

void WindowTest::clickingARowRecordsTheVisitThenOpens() {
    MenuFixture fixture;
    const WindowHandle window = fixture.windows->addWindow();
    // The window must be the key one before the click, since this is the window that opening a
    // page is expected to order out.
    fixture.windows->setKeyWindow(window);
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    PullRequestListView* list = view->content()->listView();
    const QModelIndex first = list->model()->index(0, 0);
    // Kept as a value of its own, because recording the visit may change the model's rows.
    const PullRequest pullRequest = fixture.model()->rows().first().pullRequest();
    QVERIFY(!first.data(PullRequestListModel::VisitedRole).toBool());

    // visualRect() is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    QCOMPARE(fixture.urlOpener->opened(), QList<QUrl>{pullRequest.url()});
    // The visit is stored under a key made of the prefix and the pull request's storage key, so
    // changing either would lose visits already saved.
    QVERIFY(fixture.defaults->contains("lastVisitedAt." + pullRequest.id().storageKey()));
    QCOMPARE(fixture.windows->orderedOut(), QList<WindowHandle>{window});
    // The model index must stay valid through the visit, since the same one is read before and
    // after the click.
    QVERIFY(first.data(PullRequestListModel::VisitedRole).toBool());
}

void WindowTest::editorFlowShowsProgressThenTheError() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    MenuViewState* state = view->viewState();
    // The progress text is set and cleared again within the flow, so a spy is the sure way to see
    // that it was there.
    QSignalSpy progress(state, &MenuViewState::editorProgressChanged);
    const PullRequest pullRequest = fixture.model()->rows().first().pullRequest();

    // No project directory: the model answers at once with its message.
    view->content()->openInEditor(pullRequest);
    QVERIFY(progress.count() >= 1);
    QTRY_COMPARE(
        state->externalActionError(),
        std::optional<QString>("Open Menu > Repositories and set Project Directory first."));
    QCOMPARE(state->editorProgress(), std::nullopt);
    QVERIFY(view->errorCard() != nullptr);
    QCOMPARE(view->errorCard()->message(), *state->externalActionError());
    // The progress layer has gone, but the column stays disabled because the error card now covers
    // it.
    QVERIFY(!view->progressLayer());
    QVERIFY(!view->mainColumn()->isEnabled());

    // A missing clone folder: a new flow clears the old error first.
    fixture.model()->setProjectDirectory(QDir::tempPath() + "/no-such-projects-folder");
    // Connected before the second flow starts, to catch the clearing of the old error as well as
    // the new one.
    QSignalSpy errors(state, &MenuViewState::externalActionErrorChanged);
    view->content()->openInEditor(pullRequest);
    QTRY_VERIFY(state->externalActionError().has_value());
    // One change clears the old error and one sets the new. A single change would mean that the
    // old message stayed on screen while the new flow ran.
    QVERIFY(errors.count() >= 2);
    // Just the beginning is compared, because the path that follows depends on the machine's
    // temporary folder.
    QVERIFY(
        state->externalActionError()->startsWith("The repository directory does not exist at "));
}

void WindowTest::editorFlowIgnoresASecondRequest() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    MenuViewState* state = view->viewState();
    // Setting the text by hand puts the view in the state of a running flow without starting one.
    state->setEditorProgress(QString("Fetching origin…"));
    QVERIFY(view->progressCard() != nullptr);
    QCOMPARE(view->progressCard()->progressLabel()->text(), QString("Fetching origin…"));
    QCOMPARE(view->progressCard()->progressBar()->accessibleName(), QString("Fetching origin…"));
    view->content()->openInEditor(fixture.model()->rows().first().pullRequest());
    // A second flow would have replaced the text or ended in an error, as no project directory is
    // set. Both values being unchanged shows that the request was dropped.
    QCOMPARE(state->editorProgress(), std::optional<QString>("Fetching origin…"));
    QCOMPARE(state->externalActionError(), std::nullopt);

    // The progress card's dimmer takes clicks and does nothing with them.
    QTest::mouseClick(view->progressLayer(), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(state->editorProgress(), std::optional<QString>("Fetching origin…"));
    QVERIFY(!view->mainColumn()->isEnabled());
}

void WindowTest::errorCardCopiesAndDismisses() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    // The error is set directly on the view state, so the card is tested without an editor flow.
    view->viewState()->setExternalActionError(QString("git worktree add failed (exit 128)."));
    EditorErrorCard* card = view->errorCard();
    QVERIFY(card != nullptr);
    QCOMPARE(card->copyButton()->toolTip(), QString("Copy error title and message"));
    QCOMPARE(card->copyButton()->accessibleName(), QString("Copy error title and message"));
    QTest::mouseClick(card->copyButton(), Qt::LeftButton);
    // The copied text is the title, an empty line and the message, so it makes sense when pasted
    // elsewhere.
    QCOMPARE(fixture.clipboard->text(),
             QString("Unable to Open Editor\n\ngit worktree add failed (exit 128)."));

    QCOMPARE(card->okButton()->text(), QString("OK"));
    QVERIFY(card->okButton()->isDefault());
    // Return is sent to the card and not to the button, so this works because OK is the default
    // button.
    QTest::keyClick(card, Qt::Key_Return);
    QCOMPARE(view->viewState()->externalActionError(), std::nullopt);
    // The state is cleared at once, but the layer may take a little longer to go, so this check
    // waits.
    QTRY_VERIFY(!view->errorLayer());
    QVERIFY(view->mainColumn()->isEnabled());
}

void WindowTest::longErrorScrollsInsideItsArea() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(QString("fatal: line %1 of a long git error").arg(i));
    view->viewState()->setExternalActionError(lines.join('\n'));
    EditorErrorCard* card = view->errorCard();
    // Sixty lines need more room than the card allows, so the area stops at its maximum while the
    // label inside keeps its full height and scrolls.
    QTRY_COMPARE(card->messageArea()->height(), EditorErrorCard::maximumMessageHeight);
    QVERIFY(card->messageLabel()->height() > EditorErrorCard::maximumMessageHeight);
    QTest::mouseClick(card->copyButton(), Qt::LeftButton);
    // The last line is out of sight at this point; the copy must come from the whole message and
    // not from the visible part.
    QVERIFY(fixture.clipboard->text().endsWith("fatal: line 59 of a long git error"));

    // The same card pointer is used after the second message, so the card has to be updated in
    // place and not built again.
    view->viewState()->setExternalActionError(QString("short"));
    QTRY_VERIFY(card->messageArea()->height() < 60);
}

void WindowTest::overlaysBlockTheColumn() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    MenuViewState* state = view->viewState();
    QVERIFY(view->mainColumn()->isEnabled());

    state->setShowsRepositories(true);
    QVERIFY(view->pickerLayer() != nullptr);
    QVERIFY(!view->mainColumn()->isEnabled());
    // Within the card's 14-point margin is the dimmer: a click there closes the picker.
    QTest::mouseClick(view->pickerLayer(), Qt::LeftButton, {}, QPoint(5, 280));
    // The state follows the click at once, while the layer itself is waited for below.
    QCOMPARE(state->showsRepositories(), false);
    QTRY_VERIFY(!view->pickerLayer());
    QVERIFY(view->mainColumn()->isEnabled());

    // With both cards, the error card lies above the progress card.
    state->setEditorProgress(QString("Preparing repository…"));
    state->setExternalActionError(QString("failed"));
    // Siblings are stacked in the order of the child list, so a later index means nearer the
    // viewer.
    const QObjectList children = view->children();
    QVERIFY(children.indexOf(view->errorLayer()) > children.indexOf(view->progressLayer()));
    QTest::mouseClick(view->errorLayer(), Qt::LeftButton, {}, QPoint(3, 3));
    // Unlike the picker's, this dimmer does not dismiss: the message must be closed on purpose.
    QCOMPARE(state->externalActionError(), std::optional<QString>("failed"));
}

void WindowTest::notificationsAlert_data() {
    // The column is the index into the alert's buttons: 0 opens the settings and 1 cancels.
    QTest::addColumn<int>("button");
    QTest::newRow("open system settings") << 0;
    QTest::newRow("cancel") << 1;
}

void WindowTest::notificationsAlert() {
    QFETCH(int, button);
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    QVERIFY(view->notificationsAlert() == nullptr);
    fixture.model()->setNotificationSettingsRequired(true);
    NotificationsAlert* alert = view->notificationsAlert();
    QVERIFY(alert != nullptr);
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->titleLabel()->text(), QString("Notifications Are Disabled"));
    QCOMPARE(
        alert->messageLabel()->text(),
        QString(
            "Enable notifications for Brindlecot, then turn the notification you want on again."));
    // The order is part of what is tested, because the data rows choose a button by its index.
    const QList<QPushButton*> buttons = alert->buttons();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), QString("Open System Settings"));
    QCOMPARE(buttons.at(1)->text(), QString("Cancel"));
    QVERIFY(buttons.at(0)->isDefault());
    // The alert is modal: the window's own controls do not respond meanwhile, and it stays
    // above every other overlay.
    QVERIFY(!view->mainColumn()->isEnabled());
    // The error layer arrives after the alert, so adding layers on top in order of arrival would
    // cover the alert. It has to be kept above explicitly.
    view->viewState()->setExternalActionError(QString("failed"));
    const QObjectList children = view->children();
    QVERIFY(children.indexOf(view->alertLayer()) > children.indexOf(view->errorLayer()));
    // The error is cleared again so that the column's state after the click depends on the alert
    // alone.
    view->viewState()->setExternalActionError(std::nullopt);

    buttons.at(button)->click();
    // Either button withdraws the request in the model, which is what takes the alert away.
    QCOMPARE(fixture.model()->notificationSettingsRequired(), false);
    QTRY_VERIFY(view->notificationsAlert() == nullptr);
    QVERIFY(view->mainColumn()->isEnabled());

    // Escape is the cancel button.
    fixture.model()->setNotificationSettingsRequired(true);
    QVERIFY(view->notificationsAlert() != nullptr);
    // The alert has to come up a second time for this, which also shows that the first answer did
    // not turn it off for good.
    QTest::keyClick(view->notificationsAlert(), Qt::Key_Escape);
    QCOMPARE(fixture.model()->notificationSettingsRequired(), false);
}

void WindowTest::headerOpensTheWebsite() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    Wordmark* wordmark = view->header()->wordmark();
    QCOMPARE(wordmark->accessibleName(), QString("Brindlecot"));
    // The name is drawn in two parts that must join without a gap: five letters, "Brind", and then
    // "lecot".
    QCOMPARE(Wordmark::firstHalf() + Wordmark::secondHalf(), QString("Brindlecot"));
    QCOMPARE(Wordmark::firstHalf().size(), 5);
    QCOMPARE(wordmark->toolTip(), QString("Open brindlecot.app"));
    QTest::mouseClick(wordmark, Qt::LeftButton);
    QCOMPARE(fixture.urlOpener->opened(), QList<QUrl>{QUrl("https://brindlecot.app")});

    // The spinner shows only while a refresh runs.
    QVERIFY(!view->header()->spinner()->isVisible());
    // Without the hold, the refresh could finish between two looks and the spinner would never be
    // seen.
    fixture.provider->hold(Operation::authentication, true);
    fixture.model()->refresh();
    QTRY_VERIFY(view->header()->spinner()->isVisible());
    // Lifting the hold first keeps the rest of the refresh from stopping at the same operation
    // again.
    fixture.provider->hold(Operation::authentication, false);
    fixture.provider->release(Operation::authentication);
    QTRY_VERIFY(!view->header()->spinner()->isVisible());
}

void WindowTest::darkSwitchDrawsDarkAndOutlines() {
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    QVERIFY(!view->isDarkAppearance());
    QVERIFY(view->borderView()->borderOverlay() == nullptr);
    // A sample of the light surface, taken before the switch so that the dark one can be compared
    // at the same point.
    const QColor lightSurface = view->grab().toImage().pixelColor(200, 300);

    view->setDarkMode(true);
    // The switch is saved as soon as it is set, so the choice is there at the next start.
    QCOMPARE(fixture.defaults->storedValue("appearance.darkMode"), QVariant(true));
    QVERIFY(view->isDarkAppearance());
    QVERIFY(view->borderView()->borderOverlay() != nullptr);
    QVERIFY(view->palette().color(QPalette::WindowText).lightness() > 200);
    QVERIFY(view->grab().toImage().pixelColor(200, 300) != lightSurface);

    // The desktop dark with the switch off still draws dark.
    view->setDarkMode(false);
    // Turning the switch off must bring the light look back first, or the next step would prove
    // nothing.
    QVERIFY(!view->isDarkAppearance());
    view->setSystemDark(true);
    QVERIFY(view->isDarkAppearance());
    // The desktop's setting changes what is drawn but not the user's own switch.
    QVERIFY(!view->darkMode());
}

void WindowTest::borderFollowsAppearanceAndWindow() {
    // Counts direct children alone, because the outline has to lie on the window itself and not on
    // some widget within it.
    auto countOverlays = [](QWidget* window) {
        return window->findChildren<WindowBorderOverlayView*>(Qt::FindDirectChildrenOnly).size();
    };
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* border = new WindowBorderView(true);
    // The border has no parent yet, so there is no window to outline, and updating must cope with
    // that.
    border->updateWindowBorder();
    QVERIFY(border->borderOverlay() == nullptr);

    // Moving into a window adds the outline; more updates keep exactly one.
    auto* inner = new QWidget(&window);
    // The border goes into a nested widget, yet the outline must appear on the window around it.
    // From here on the window also owns the border and deletes it.
    border->setParent(inner);
    QVERIFY(border->borderOverlay() != nullptr);
    QCOMPARE(countOverlays(&window), 1);
    border->updateWindowBorder();
    border->updateWindowBorder();
    QCOMPARE(countOverlays(&window), 1);
    QCOMPARE(border->borderOverlay()->geometry(), window.rect());
    // The outline covers the whole window, so it must let the mouse through or nothing below could
    // be clicked.
    QVERIFY(border->borderOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));

    window.resize(400, 250);
    QTRY_COMPARE(border->borderOverlay()->geometry(), QRect(0, 0, 400, 250));

    border->setDark(false);
    // Checked without a wait: an overlay merely left for deleteLater() would still be found among
    // the children.
    QCOMPARE(countOverlays(&window), 0);
    QVERIFY(border->borderOverlay() == nullptr);
}

// Three targets in two appearances make six rows.
void WindowTest::keyboardFocusIsDrawn_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        const QString theme = dark ? ", dark" : ", light";
        QTest::newRow(qPrintable("row" + theme)) << "row" << dark;
        QTest::newRow(qPrintable("wordmark" + theme)) << "wordmark" << dark;
        QTest::newRow(qPrintable("options button" + theme)) << "options" << dark;
    }
}

void WindowTest::keyboardFocusIsDrawn() {
    QFETCH(QString, target);
    QFETCH(bool, dark);
    MenuFixture::Options options;
    options.systemDark = dark;
    MenuFixture fixture(options);
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    // A widget has keyboard focus only while its window is active, so the hasFocus() checks need
    // this first.
    QVERIFY(QTest::qWaitForWindowActive(view));
    PullRequestListView* list = view->content()->listView();
    QWidget* widget = target == "row"        ? static_cast<QWidget*>(list)
                      : target == "wordmark" ? static_cast<QWidget*>(view->header()->wordmark())
                                             : static_cast<QWidget*>(view->options());
    // Gives the place of the ring in window coordinates, as accentPixels() needs it. It is worked
    // out anew on each call because the current row moves later in the test.
    const auto ringArea = [&] {
        if (widget == list) {
            const QRect entry = list->visualRect(list->currentIndex());
            return QRect(list->viewport()->mapTo(view, entry.topLeft()), entry.size());
        }
        const QRect ring = view->header()->focusRingRect(widget);
        return QRect(view->header()->mapTo(view, ring.topLeft()), ring.size());
    };
    // Starts from the second row, so the Down key below has to arrive at row 2 and three rows are
    // needed.
    if (widget == list)
        list->setCurrentIndex(list->model()->index(1, 0));

    // Focus given by a click: nothing drawn.
    widget->setFocus(Qt::MouseFocusReason);
    QVERIFY(widget->hasFocus());
    // Also shows that nothing else in the area uses the accent colour, so pixels counted later
    // belong to the ring.
    QCOMPARE(accentPixels(view, ringArea(), dark), 0);

    // Focus reached with Tab: the ring.
    widget->clearFocus();
    // The limit turns a Tab order that never reaches the widget into a failure instead of an
    // endless loop.
    for (int presses = 0; presses < 20 && !widget->hasFocus(); ++presses) {
        // After clearFocus() no widget may have the focus, and the first Tab then goes to the
        // window.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : view, Qt::Key_Tab);
    }
    QVERIFY(widget->hasFocus());
    // More than 40 pixels are asked for, so a stray pixel close to the accent colour does not pass
    // as a ring.
    QVERIFY2(accentPixels(view, ringArea(), dark) > 40, "no focus ring");

    // A click elsewhere in the window hides it.
    clickWindow(view, view->footer()->geometry().center());
    QCOMPARE(accentPixels(view, ringArea(), dark), 0);

    if (widget == list) {
        // The arrows move the ring over the list, however the list got its focus.
        const int before = list->currentIndex().row();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), before + 1);
        // The list had its ring hidden by the click above, so the arrow key alone must be enough
        // to bring it back.
        QVERIFY2(accentPixels(view, ringArea(), dark) > 40, "no focus ring after an arrow");
    }
}

void WindowTest::footerWarningTakesTheFreeWidth_data() {
    // The share is the wished length of the warning as a multiple of the free width.
    QTest::addColumn<double>("share");
    QTest::addColumn<bool>("fits");
    // A warning of three quarters of the free width, and one of twice of it.
    QTest::newRow("fits") << 0.75 << true;
    QTest::newRow("too long") << 2.0 << false;
}

void WindowTest::footerWarningTakesTheFreeWidth() {
    QFETCH(double, share);
    QFETCH(bool, fits);
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    MenuFooter* footer = view->footer();
    ElidedLabel* warning = footer->warningLabel();
    QLabel* updated = footer->updatedLabel();
    QVERIFY(updated->isVisible());
    // Runs a pending layout now, so the geometry read below is current.
    footer->layout()->activate();
    const int spacing = footer->layout()->spacing();
    // What is left between the time label and the trailing padding of 14. QRect's right() is the
    // last column inside, hence the + 1: in a footer 400 wide with the label ending at 200 and a
    // spacing of 8, 178 remain.
    const int free = footer->width() - 14 - (updated->geometry().right() + 1) - spacing;

    // The text that the model puts before the search failure; it counts towards the width as well.
    const QString prefix = "Showing cached data: ";
    QString message = "the search";
    // Measured in the label's own font, so the lengths suit whatever font the machine has.
    const QFontMetrics metrics(warning->font());
    // Words are added until the share is reached, so the text overshoots by at most one " failed
    // again". That slack must still fit in the remaining quarter for the first row.
    while (metrics.horizontalAdvance(prefix + message) < share * free)
        message += " failed again";
    fixture.provider->setSearchFailure(message);
    fixture.model()->refresh();
    QTRY_COMPARE(fixture.model()->refreshError(), std::optional<QString>(prefix + message));
    QTRY_VERIFY(warning->isVisible());
    QTRY_COMPARE(warning->text(), prefix + message);
    // The new text changes the label's size hint, so the layout is run again before measuring.
    footer->layout()->activate();

    // Flush with the footer's trailing padding either way.
    QCOMPARE(warning->geometry().right() + 1, footer->width() - 14);
    const int natural = metrics.horizontalAdvance(warning->text());
    if (fits) {
        // Guards the case itself: a text shorter than half the free width would also fit in a
        // label given just part of the space.
        QVERIFY(natural > free / 2);
        QVERIFY(warning->width() >= natural);
        QCOMPARE(warning->shownText(), warning->text());
    } else {
        // All of the free width, and cut there.
        QCOMPARE(warning->geometry().left(), updated->geometry().right() + 1 + spacing);
        // The full message stays in text() while shownText() is what is drawn, cut here and ended
        // with an ellipsis.
        QVERIFY(warning->shownText() != warning->text());
        QVERIFY(warning->shownText().endsWith(QChar(0x2026)));
    }
}

void WindowTest::windowEdgeIsRounded_data() {
    QTest::addColumn<bool>("compositing");
    QTest::addColumn<bool>("dark");
    QTest::newRow("compositor, light") << true << false;
    QTest::newRow("compositor, dark") << true << true;
    QTest::newRow("no compositor, light") << false << false;
    QTest::newRow("no compositor, dark") << false << true;
}

// With a compositor the corners are transparent pixels in a translucent window; without one the
// window is cut by a mask. The same loop checks both ways by asking whether a pixel is shown.
void WindowTest::windowEdgeIsRounded() {
    QFETCH(bool, compositing);
    QFETCH(bool, dark);
    MenuFixture::Options options;
    options.systemDark = dark;
    options.compositing = compositing;
    MenuFixture fixture(options);
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    QCOMPARE(view->isCompositing(), compositing);
    // The picker's dimmer and shadow reach the window's edge too.
    view->viewState()->setShowsRepositories(true);
    // Lets the picker's layer be laid out and shown before the window is grabbed.
    QApplication::processEvents();

    QCOMPARE(view->testAttribute(Qt::WA_TranslucentBackground), compositing);
    // A mask is set exactly when there is no compositor. It cuts along whole pixels and would
    // spoil the smooth corners of a translucent window.
    QCOMPARE(view->mask().isEmpty(), compositing);
    const QImage image = view->grab().toImage();
    const QRegion mask = view->mask();
    const QSize size = view->size();
    int outside = 0;
    int inside = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double distance = cornerDistance(size, x, y);
            if (distance < 0)
                continue;
            // Shown: a pixel with colour where the window is translucent, in the mask where not.
            const bool shown = compositing ? qAlpha(image.pixel(x, y)) > 0 : mask.contains({x, y});
            // A mask knows no partial cover, so there a shown pixel counts as opaque.
            const bool opaque = compositing ? qAlpha(image.pixel(x, y)) == 255 : shown;
            // Pixels within one unit of the arc may be partly covered and are judged neither way.
            // Beyond that band nothing may show, and closer in everything must be opaque.
            if (distance > WindowShape::cornerRadius + 1 && shown)
                ++outside;
            if (distance < WindowShape::cornerRadius - 1 && !opaque)
                ++inside;
        }
    }
    QCOMPARE(outside, 0);
    QCOMPARE(inside, 0);
    // The loop looks at the corners alone; this asks that the straight top edge is solid right up
    // to the first row.
    if (compositing)
        QCOMPARE(qAlpha(image.pixel(size.width() / 2, 0)), 255);
}

void WindowTest::optionsButtonDropsItsShadeWhenTheMenuCloses_data() {
    QTest::addColumn<bool>("pointerStays");
    QTest::newRow("pointer moved away") << false;
    QTest::newRow("pointer still over it") << true;
}

void WindowTest::optionsButtonDropsItsShadeWhenTheMenuCloses() {
    QFETCH(bool, pointerStays);
    MenuFixture fixture;
    PullRequestMenuView* view = showLoaded(fixture);
    QVERIFY(view != nullptr);
    OptionsMenu* options = view->options();
    // The mouse events and the grabbed image both use window coordinates, so each point is mapped
    // from the button to the view.
    const QPoint over = options->mapTo(view, options->rect().center());
    const QPoint away(view->width() / 2, view->height() / 2);
    // A point of the button's shape beside its icon.
    const QPoint shade = options->mapTo(view, QPoint(2, options->height() / 2));
    const QColor header = Theme::headerBackground(false);

    // Where the pointer is once the menu has closed. While a menu holds the pointer, the
    // desktop tells the window nothing of its moves (nor of its leaving): the window last
    // heard of it over the button.
    QCursor::setPos(view->mapToGlobal(pointerStays ? over : away));
    // The move is also sent to the window directly, so it believes the pointer is over the button
    // even when the real one has been placed elsewhere.
    QTest::mouseMove(view->windowHandle(), over);
    QTRY_VERIFY(options->isHovered());
    // Confirms that hovering shades the button at this point, without which the comparison after
    // closing would say nothing.
    QVERIFY(view->grab().toImage().pixelColor(shade) != header);

    QMenu* menu = options->optionsMenu();
    // Queued before showMenu(), since the test may not get control back while the menu is open. It
    // runs from the event loop, waits for the menu to be visible and closes it.
    QTimer::singleShot(0, menu, [menu] {
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        menu->hide();
    });
    options->showMenu();
    QApplication::processEvents();
    // The button must go by where the pointer really is once the menu has closed, not by the last
    // move it was told of: the hover stays if the pointer stayed, and goes if it left.
    QCOMPARE(options->isHovered(), pointerStays);
    // The drawn shade has to agree with the hover state, so a button that updated its flag without
    // repainting fails here.
    QCOMPARE(view->grab().toImage().pixelColor(shade) != header, pointerStays);
}

QTEST_MAIN(WindowTest)
#include "tst_ui_window.moc"
