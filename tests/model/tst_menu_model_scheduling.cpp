// What triggers a refresh and when: window openings, polling, repository changes and the
// reviewer scope, all driven through the model's clock.

#include "ModelFixture.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Op = FakePullRequestProvider::Operation;
using State = PullRequestMenuModel::State;

namespace {

// Selected at the start of every Scheduled, so toggling it takes it out of the selection, while
// toggling acme/lib or acme/web adds one.
const QString app = QStringLiteral("acme/app");

/// The model after its start-up: one repository selected, three pull requests to find.
struct Scheduled {
    // The selection is stored before makeModel() runs, because the model reads its settings while
    // it is being built.
    Scheduled() {
        fixture.selectRepositories({app});
        fixture.provider->setPullRequests(
            {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2), PullRequestBuilder(app, 3)});
        // Two more repositories than are selected, so that selecting all can be told apart from
        // keeping the selection.
        fixture.provider->setRepositoryList(
            {{app, std::nullopt, std::nullopt, std::nullopt, false},
             {"acme/lib", std::nullopt, std::nullopt, std::nullopt, false},
             {"acme/web", std::nullopt, std::nullopt, std::nullopt, false}});
        model = fixture.makeModel();
    }

    // Counts searches as they are started, not as they finish: one that was cancelled while held
    // still counts.
    int searches() const { return fixture.provider->calls(Op::pullRequests); }

    // Declared before the model so that it is destroyed after it; the model works on this
    // fixture's clock, provider and defaults.
    ModelFixture fixture;
    // Held by pointer so that a test can end the model early with reset() and still question the
    // clock and the provider afterwards.
    std::unique_ptr<PullRequestMenuModel> model;
};

} // namespace

// Time stands still unless a test calls advance(), so each wait ends exactly where the test says.
// A plain QCOMPARE right after a call checks what the model did before returning; the QTRY_ macros
// run the event loop until the coroutines have caught up. Swapping one for the other changes what
// is being tested.
class MenuModelSchedulingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openingTheWindowRefreshesAtOnce() {
        Scheduled s;
        // Changed after the model was built, so the model still has the old status and learns the
        // new one only if menuOpened() reads it again.
        s.fixture.loginItem->setStatus(LoginItem::Status::enabled);
        QSignalSpy loginChanged(s.model.get(), &PullRequestMenuModel::launchAtLoginEnabledChanged);
        s.model->menuOpened();
        QCOMPARE(loginChanged.count(), 1);
        QVERIFY(s.model->launchAtLoginEnabled());
        // The clock is not advanced in this test, so a refresh that had to sit out a delay would
        // never get here.
        QTRY_COMPARE(s.model->state(), State::loaded());
        QCOMPARE(s.fixture.provider->calls(Op::authentication), 1);
        QCOMPARE(s.model->rows().size(), 3);
    }

    // Both openings start a search, but only the second one's result reaches the model. Its wait
    // is looked up with count(50ms) because the 300 s polling wait is in the same list.
    void twoQuickOpeningsApplyOneRefresh() {
        Scheduled s;
        QSignalSpy dataChanged(s.model.get(), &PullRequestMenuModel::allPullRequestsChanged);
        // Holding the search keeps the first refresh in a known place, so the second opening is
        // sure to find it running.
        s.fixture.provider->hold(Op::pullRequests, true);
        s.model->menuOpened();
        QTRY_COMPARE(s.fixture.provider->waiting(Op::pullRequests), 1);

        s.model->menuOpened();
        // The first opening's refresh is cancelled and ends at its next check ...
        QTRY_VERIFY(!s.model->isRefreshing());
        QCOMPARE(dataChanged.count(), 0);
        // ... while the second waits for it in short steps before refreshing itself.
        QTRY_COMPARE(s.fixture.clock->pendingSleeps().count(50ms), 1);
        // Lifted before the clock moves; otherwise the second refresh would be caught in its
        // search too and the state would never become loaded.
        s.fixture.provider->hold(Op::pullRequests, false);
        s.fixture.clock->advance(50ms);
        QTRY_COMPARE(s.model->state(), State::loaded());
        QCOMPARE(s.searches(), 2);
        QCOMPARE(dataChanged.count(), 1);
    }

    // Unlike a refresh started by an earlier opening, one started by polling is left to finish,
    // and the window's own refresh follows it. That makes two searches, both of them applied.
    void openingDuringAPollingRefreshWaitsForIt() {
        Scheduled s;
        QSignalSpy dataChanged(s.model.get(), &PullRequestMenuModel::allPullRequestsChanged);
        s.fixture.provider->hold(Op::pullRequests, true);
        // 300 s is the default polling interval, so this ends the first polling wait and no window
        // has been opened yet.
        s.fixture.clock->advance(300s);
        QTRY_COMPARE(s.fixture.provider->waiting(Op::pullRequests), 1);

        s.model->menuOpened();
        QTRY_COMPARE(s.fixture.clock->pendingSleeps().count(50ms), 1);
        // With the hold lifted the window's own search can run through later, and release() lets
        // go the polling search that is already waiting.
        s.fixture.provider->hold(Op::pullRequests, false);
        s.fixture.provider->release(Op::pullRequests);
        // The polling refresh is not the window's to cancel: it completes and is applied.
        QTRY_COMPARE(dataChanged.count(), 1);
        // Still one search: the window's refresh sits in its 50 ms wait until the clock moves,
        // even though the polling refresh is done.
        QCOMPARE(s.searches(), 1);

        // Created only now, after the polling result was applied, so that the single signal below
        // belongs to the window's refresh.
        QSignalSpy refreshed(s.model.get(), &PullRequestMenuModel::lastRefreshedChanged);
        s.fixture.clock->advance(50ms);
        QTRY_COMPARE(refreshed.count(), 1);
        QCOMPARE(s.searches(), 2);
        // The clock has moved 50 ms since the polling refresh, so a time left over from that one
        // would not match.
        QCOMPARE(s.model->lastRefreshed(), std::optional<QDateTime>(s.fixture.clock->now()));
    }

    // Each change restarts a 250 ms wait. The toggles come at 0, 100 and 200 ms, so the refresh is
    // due at 450 ms: nothing may have happened at 449 ms, and one more millisecond sets it off. If
    // the first wait were kept, a refresh would already have run at 250 ms.
    void repositoryChangesCloseTogetherGiveOneRefresh() {
        Scheduled s;
        s.model->toggleRepository("acme/lib");
        s.fixture.clock->advance(100ms);
        s.model->toggleRepository("acme/web");
        s.fixture.clock->advance(100ms);
        // This one deselects, which leaves acme/lib and acme/web for the search to ask for.
        s.model->toggleRepository(app);
        s.fixture.clock->advance(249ms);
        // Gives a refresh that came due too early the chance to run; without it the zero below
        // could hold merely because no coroutine had been resumed yet.
        QCoreApplication::processEvents();
        QCOMPARE(s.fixture.provider->calls(Op::authentication), 0);

        s.fixture.clock->advance(1ms);
        QTRY_COMPARE(s.model->state(), State::loaded());
        QCOMPARE(s.searches(), 1);
        // Compared as a set, since the order in which the repositories were toggled does not
        // matter to the search.
        QCOMPARE(s.fixture.provider->searchCalls().at(0).repositories,
                 (QSet<QString>{"acme/lib", "acme/web"}));
        // Nothing else is pending but the polling wait.
        QTRY_COMPARE(s.fixture.clock->pendingSleeps(), QList<std::chrono::milliseconds>{300s});
    }

    // The switch acts in two parts. Before setReviewerFilter() returns, the rows are gone, the
    // state is loading and the choice is stored; after that the running refresh is cancelled and a
    // new one waits for its end in 50 ms steps.
    void aReviewerChangeDuringARefreshStartsOver() {
        Scheduled s;
        s.fixture.provider->hold(Op::pullRequests, true);
        s.model->menuOpened();
        QTRY_COMPARE(s.fixture.provider->waiting(Op::pullRequests), 1);
        // Created once the first refresh is stuck in its search, so the count covers the switch
        // alone.
        QSignalSpy rowsChanged(s.model.get(), &PullRequestMenuModel::rowsChanged);

        s.model->setReviewerFilter(ReviewerFilter::any);
        QCOMPARE(rowsChanged.count(), 1);
        QVERIFY(s.model->rows().isEmpty());
        QCOMPARE(s.model->state(), State::loading());
        QVERIFY(!s.model->hasSnapshot());
        QCOMPARE(s.fixture.defaults->storedValue("filters.reviewers"), QVariant(QString("Any")));

        // The window's refresh was the triggered one: it is cancelled.
        QTRY_VERIFY(!s.model->isRefreshing());
        // Has to come before the clock is advanced, or the new refresh would be held in its search
        // like the first.
        s.fixture.provider->hold(Op::pullRequests, false);
        QTRY_COMPARE(s.fixture.clock->pendingSleeps().count(50ms), 1);
        s.fixture.clock->advance(50ms);
        QTRY_COMPARE(s.model->state(), State::loaded());
        // The first search is the cancelled one, so the one made for the new scope is at index 1.
        QCOMPARE(s.searches(), 2);
        QCOMPARE(s.fixture.provider->searchCalls().at(1).reviewerScope, ReviewerScope::any);
    }

    // The switch drops what belonged to the old scope, namely rows, pull requests and snapshot.
    // The warning, repositories, account and refresh time stay until the new refresh replaces
    // them.
    void aReviewerChangeShowsLoadingAndKeepsTheRestUntilItsRefreshBegins() {
        Scheduled s;
        QCoro::waitFor(s.model->refresh());
        // A failed search after a good refresh gives the model both data and a warning, which the
        // switch must treat differently.
        s.fixture.provider->setSearchFailure("API rate limit exceeded");
        QCoro::waitFor(s.model->refresh());
        const std::optional<QString> warning = s.model->refreshError();
        // Without a warning at this point, the later check that it is kept would prove nothing.
        QVERIFY(warning.has_value());
        const QList<RepositorySummary> repositories = s.model->repositories();
        const std::optional<QDateTime> refreshed = s.model->lastRefreshed();
        const int authentications = s.fixture.provider->calls(Op::authentication);
        // One pull request in place of three, so the single row at the end can only come from the
        // new search.
        s.fixture.provider->setPullRequests({PullRequestBuilder(app, 4)});

        s.model->setReviewerFilter(ReviewerFilter::any);
        // From here to the authentication count nothing may run the event loop: the new refresh is
        // already scheduled and would overwrite the values being checked.
        QCOMPARE(s.model->state(), State::loading());
        QVERIFY(s.model->rows().isEmpty());
        QVERIFY(s.model->allPullRequests().isEmpty());
        QVERIFY(!s.model->hasSnapshot());
        QCOMPARE(s.model->refreshError(), warning);
        QCOMPARE(s.model->repositories(), repositories);
        QCOMPARE(s.model->account(), std::optional<QString>("octocat"));
        QCOMPARE(s.model->lastRefreshed(), refreshed);
        QVERIFY(!s.model->isRefreshing());
        QCOMPARE(s.fixture.provider->calls(Op::authentication), authentications);

        // No refresh ran, so the new one starts without waiting.
        QTRY_COMPARE(s.model->state(), State::loaded());
        QCOMPARE(s.fixture.provider->searchCalls().last().reviewerScope, ReviewerScope::any);
        QCOMPARE(s.model->refreshError(), std::nullopt);
        QCOMPARE(s.model->rows().size(), 1);
    }

    // The polling refresh is not cancelled by the switch and runs to its end, but it searched with
    // the old scope, so its result must not be shown.
    void aPollingRefreshDropsItsResultAfterAReviewerChange() {
        Scheduled s;
        QSignalSpy dataChanged(s.model.get(), &PullRequestMenuModel::allPullRequestsChanged);
        s.fixture.provider->hold(Op::pullRequests, true);
        s.fixture.clock->advance(300s);
        QTRY_COMPARE(s.fixture.provider->waiting(Op::pullRequests), 1);

        s.model->setReviewerFilter(ReviewerFilter::any);
        // Clearing the old data may itself signal, so the count after the switch is the baseline;
        // one more would mean the outdated result was applied.
        const int clearedBySwitch = dataChanged.count();
        s.fixture.provider->hold(Op::pullRequests, false);
        s.fixture.provider->release(Op::pullRequests);
        QTRY_VERIFY(!s.model->isRefreshing());
        QCOMPARE(dataChanged.count(), clearedBySwitch);
        // The polling refresh has ended, yet the state stays loading because the refresh for the
        // new scope is still in its 50 ms wait.
        QCOMPARE(s.model->state(), State::loading());

        s.fixture.clock->advance(50ms);
        QTRY_COMPARE(s.model->state(), State::loaded());
        QCOMPARE(s.fixture.provider->searchCalls().last().reviewerScope, ReviewerScope::any);
    }

    // Myself is the value read when nothing is stored, so this sets what is already set: no write,
    // no signal and no refresh. An unchanged polling interval is handled differently and is stored
    // again.
    void anUnchangedReviewerDoesNothing() {
        Scheduled s;
        QSignalSpy anything(s.model.get(), &PullRequestMenuModel::stateChanged);
        s.fixture.defaults->clearWrites();
        s.model->setReviewerFilter(ReviewerFilter::myself);
        QVERIFY(s.fixture.defaults->writes().isEmpty());
        QVERIFY(!s.model->refreshTask());
        QCOMPARE(anything.count(), 0);
    }

    // The stored column is what the defaults hold in seconds, with 0 for no stored value; the
    // seconds column is the wait the model should use.
    void pollingRefreshesOneIntervalAfterStart_data() {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("default") << qint64(0) << qint64(300);
        QTest::newRow("one minute") << qint64(60) << qint64(60);
        QTest::newRow("one hour") << qint64(3600) << qint64(3600);
    }
    void pollingRefreshesOneIntervalAfterStart() {
        QFETCH(qint64, stored);
        QFETCH(qint64, seconds);
        ModelFixture fixture;
        // Zero leaves the key absent rather than storing 0, so that row tests the default.
        if (stored)
            fixture.defaults->setStoredValue("polling.interval", stored);
        const auto model = fixture.makeModel();
        // The first wait is already registered when makeModel() returns, so the clock can be
        // advanced without running the event loop first.
        QCOMPARE(fixture.clock->pendingSleeps(),
                 QList<std::chrono::milliseconds>{std::chrono::seconds(seconds)});

        // One millisecond short of the interval, to show that no refresh comes early or right at
        // the start.
        fixture.clock->advance(std::chrono::seconds(seconds) - 1ms);
        QCoreApplication::processEvents();
        QCOMPARE(fixture.provider->calls(Op::authentication), 0);
        fixture.clock->advance(1ms);
        QTRY_COMPARE(fixture.provider->calls(Op::authentication), 1);
        // And again one interval after that refresh.
        QTRY_VERIFY(!model->isRefreshing());
        // The next wait must be registered before the clock moves on; advancing sooner would use
        // up the time before the wait began, and the second refresh would not come due.
        QTRY_COMPARE(fixture.clock->pendingSleeps().size(), 1);
        fixture.clock->advance(std::chrono::seconds(seconds));
        QTRY_COMPARE(fixture.provider->calls(Op::authentication), 2);
    }

    // Setting the interval at 200 s moves the next refresh from 300 s to 500 s. At 300 s there
    // must be none; the last 200 s then bring it. The value is stored although it is the same, but
    // no signal is sent.
    void settingTheSameIntervalRestartsTheWait() {
        Scheduled s;
        QSignalSpy changed(s.model.get(), &PullRequestMenuModel::pollingIntervalChanged);
        s.fixture.clock->advance(200s);
        s.fixture.defaults->clearWrites();
        s.model->setPollingInterval(PollingInterval::fiveMinutes);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(s.fixture.defaults->writtenKeys(), QStringList{"polling.interval"});

        s.fixture.clock->advance(100s);
        QCoreApplication::processEvents();
        QCOMPARE(s.fixture.provider->calls(Op::authentication), 0);
        s.fixture.clock->advance(200s);
        QTRY_COMPARE(s.fixture.provider->calls(Op::authentication), 1);
    }

    // The 300 s wait in progress is replaced, not finished first: 60 s is the only wait left in
    // the list.
    void aNewIntervalIsUsedForTheNextWait() {
        Scheduled s;
        s.model->setPollingInterval(PollingInterval::oneMinute);
        QTRY_COMPARE(s.fixture.clock->pendingSleeps(), QList<std::chrono::milliseconds>{60s});
        s.fixture.clock->advance(60s);
        QTRY_COMPARE(s.fixture.provider->calls(Op::authentication), 1);
    }

    // Destroying the model must end its long-running tasks; a polling loop that lived on would use
    // a model that is gone.
    void aReleasedModelPollsNoMore() {
        Scheduled s;
        // Copies, because the model's own handles go away with it, while these can still be asked
        // whether the task has ended.
        const ModelTask polling = *s.model->pollingTask();
        const ModelTask setup = *s.model->notificationSetupTask();
        s.model.reset();
        QTRY_VERIFY(polling.hasEnded());
        QTRY_VERIFY(setup.hasEnded());
        // Twelve default intervals, more than enough for a surviving polling loop to show itself.
        s.fixture.clock->advance(3600s);
        QCoreApplication::processEvents();
        QCOMPARE(s.fixture.provider->calls(Op::authentication), 0);
        QVERIFY(s.fixture.clock->pendingSleeps().isEmpty());
    }

    // The held search is never released here, so the task can end and the waiting count drop to 0
    // only through cancellation.
    void aReleasedModelEndsItsWindowRefresh() {
        Scheduled s;
        s.fixture.provider->hold(Op::pullRequests, true);
        s.model->menuOpened();
        QTRY_COMPARE(s.fixture.provider->waiting(Op::pullRequests), 1);
        const ModelTask opening = *s.model->refreshTask();
        s.model.reset();
        QTRY_VERIFY(opening.hasEnded());
        QCOMPARE(s.fixture.provider->waiting(Op::pullRequests), 0);
    }

    // The selection stays empty, so selectedRepositoriesChanged is not sent, but the call still
    // writes both keys, signals the rows and schedules a refresh.
    void selectingNoneWhenNoneIsSelectedStillStoresAndSchedules() {
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        QSignalSpy selectionChanged(model.get(),
                                    &PullRequestMenuModel::selectedRepositoriesChanged);
        QSignalSpy rowsChanged(model.get(), &PullRequestMenuModel::rowsChanged);
        fixture.defaults->clearWrites();

        model->selectAllRepositories(false);
        QCOMPARE(selectionChanged.count(), 0);
        QCOMPARE(rowsChanged.count(), 1);
        QCOMPARE(fixture.defaults->writtenKeys(),
                 (QStringList{"filters.repositories", "filters.repositoriesConfigured"}));
        QVERIFY(model->refreshTask());
        // Uses contains() because the polling wait is pending next to the 250 ms one.
        QVERIFY(fixture.clock->pendingSleeps().contains(250ms));
    }

    // Every row expects exactly one signal, however many names are passed. For toggle only the
    // first name is used, and for all the names are ignored.
    void selectionOperations_data() {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("notifications");
        // a/y was not selected; removing it along with a/x is harmless and adds no second signal.
        QTest::newRow("remove two, one selected")
            << QStringList{"a/x"} << "remove" << QStringList{"a/x", "a/y"} << QStringList{} << 1;
        QTest::newRow("add two") << QStringList{"a/x"} << "add" << QStringList{"a/x", "b/z"}
                                 << QStringList{"a/x", "b/z"} << 1;
        // The set does not change here, yet adding still signals, unlike selecting none when none
        // is selected.
        QTest::newRow("add nothing new still signals")
            << QStringList{"a/x"} << "add" << QStringList{"a/x"} << QStringList{"a/x"} << 1;
        QTest::newRow("toggle on")
            << QStringList{} << "toggle" << QStringList{"a/x"} << QStringList{"a/x"} << 1;
        QTest::newRow("toggle off")
            << QStringList{"a/x"} << "toggle" << QStringList{"a/x"} << QStringList{} << 1;
        // No refresh has run, so no repository is listed and selecting all leaves an empty
        // selection; even gone/repo, which was stored, is dropped.
        QTest::newRow("select all with nothing listed")
            << QStringList{"a/x", "gone/repo"} << "all" << QStringList{} << QStringList{} << 1;
    }
    void selectionOperations() {
        QFETCH(QStringList, selected);
        QFETCH(QString, operation);
        QFETCH(QStringList, names);
        QFETCH(QStringList, after);
        QFETCH(int, notifications);
        ModelFixture fixture;
        fixture.selectRepositories(selected);
        const auto model = fixture.makeModel();
        QSignalSpy selectionChanged(model.get(),
                                    &PullRequestMenuModel::selectedRepositoriesChanged);

        // Any text other than these three falls through to selecting all, so a misspelt operation
        // in the table would run the wrong call.
        if (operation == "remove")
            model->selectRepositories(names, false);
        else if (operation == "add")
            model->selectRepositories(names, true);
        else if (operation == "toggle")
            model->toggleRepository(names.at(0));
        else
            model->selectAllRepositories(true);

        // The selection has no fixed order, so it is sorted first; the after column must therefore
        // be written in sorted order.
        QCOMPARE(sorted(model->selectedRepositories()), after);
        QCOMPARE(selectionChanged.count(), notifications);
        // Not sorted here: the model itself has to store the names in order.
        QCOMPARE(fixture.defaults->storedValue("filters.repositories"), QVariant(after));
        QCOMPARE(fixture.defaults->storedValue("filters.repositoriesConfigured"), QVariant(true));
    }

    // The refresh comes first because it fills the list that selecting all takes its names from.
    void selectAllTakesEveryListedRepository() {
        Scheduled s;
        QCoro::waitFor(s.model->refresh());
        s.model->selectAllRepositories(true);
        QCOMPARE(sorted(s.model->selectedRepositories()),
                 (QStringList{"acme/app", "acme/lib", "acme/web"}));
    }
};

// The tests need an event loop but no display. The .moc file is included below because a class
// with Q_OBJECT that is defined in a source file needs its generated code in the same file.
QTEST_GUILESS_MAIN(MenuModelSchedulingTest)
#include "tst_menu_model_scheduling.moc"
