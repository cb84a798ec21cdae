// One refresh: its outcomes, cancellation at each suspension, and what it does with the
// provider's answers.

#include "ModelFixture.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using Op = FakePullRequestProvider::Operation;
using State = PullRequestMenuModel::State;

namespace {

const QString app = QStringLiteral("acme/app");

// Records 1 to 3 of one repository, in that order. The outcomes test caches only the first two and
// lets the provider hold all three, so a row count of 2 means cached data and 3 means fetched
// data.
QList<PullRequest> threeOpen() {
    return {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2), PullRequestBuilder(app, 3)};
}

// A file that cannot be opened reads as empty bytes. That lets a test take a "before" value when
// no cache file exists yet: empty bytes compared with a written snapshot count as a change.
QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CachedPullRequestSnapshot readSnapshot(const QString& path) {
    return CachedPullRequestSnapshot::fromJsonBytes(fileContents(path));
}

} // namespace

// Settings, cache file and provider answers are prepared on a ModelFixture before makeModel(),
// because a cached snapshot is already adopted when makeModel() returns. Signal spies are attached
// after that, so they count only what the refresh emits. To stop a refresh at a chosen point, a
// test holds a provider operation, starts the refresh without waiting for it, and polls waiting()
// until the call is parked there.
class MenuModelRefreshTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows cross four outcomes with cached data present or absent. With data, a failure leaves
    // the state loaded and puts its message, prefixed with "Showing cached data: ", into
    // refreshError. Without data the same message goes into the state and refreshError stays
    // empty. Only success replaces the file and the refresh time.
    void outcomes_data() {
        QTest::addColumn<bool>("withData");
        QTest::addColumn<int>("authentication"); // AuthenticationStatus::Kind
        QTest::addColumn<QString>("searchFailure");
        QTest::addColumn<int>("state"); // State::Kind
        QTest::addColumn<QString>("stateMessage");
        QTest::addColumn<QString>("refreshError");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("fileReplaced");

        using K = AuthenticationStatus::Kind;
        using S = State::Kind;
        QTest::newRow("signed out, data present")
            << true << int(K::notAuthenticated) << "" << int(S::loaded) << ""
            << "Showing cached data: Sign in first." << 2 << false;
        QTest::newRow("unavailable, data present")
            << true << int(K::unavailable) << "" << int(S::loaded) << ""
            << "Showing cached data: Sign in first." << 2 << false;
        QTest::newRow("signed out, no data")
            << false << int(K::notAuthenticated) << "" << int(S::signedOut) << "Sign in first."
            << "" << 0 << false;
        QTest::newRow("unavailable, no data")
            << false << int(K::unavailable) << "" << int(S::unavailable) << "Sign in first."
            << "" << 0 << false;
        QTest::newRow("fetch failed, data present")
            << true << int(K::authenticated) << "API rate limit exceeded" << int(S::loaded) << ""
            << "Showing cached data: API rate limit exceeded" << 2 << false;
        QTest::newRow("fetch failed, no data")
            << false << int(K::authenticated) << "API rate limit exceeded" << int(S::failed)
            << "API rate limit exceeded"
            << "" << 0 << false;
        QTest::newRow("success, data present")
            << true << int(K::authenticated) << "" << int(S::loaded) << ""
            << "" << 3 << true;
        QTest::newRow("success, no data")
            << false << int(K::authenticated) << "" << int(S::loaded) << ""
            << "" << 3 << true;
    }
    // Enum values travel through the table as int and are cast back here. The fixture is filled
    // from the row, one refresh runs to its end, and the result is compared with the values taken
    // before it.
    void outcomes() {
        QFETCH(bool, withData);
        QFETCH(int, authentication);
        QFETCH(QString, searchFailure);
        QFETCH(int, state);
        QFETCH(QString, stateMessage);
        QFETCH(QString, refreshError);
        QFETCH(int, rows);
        QFETCH(bool, fileReplaced);

        ModelFixture fixture;
        fixture.selectRepositories({app});
        if (withData)
            fixture.writeSnapshot(ModelFixture::snapshotOf(threeOpen().mid(0, 2), {app}));
        switch (AuthenticationStatus::Kind(authentication)) {
        case AuthenticationStatus::Kind::authenticated:
            fixture.provider->setAuthenticationStatus(
                AuthenticationStatus::authenticated(QStringLiteral("hubot")));
            break;
        case AuthenticationStatus::Kind::notAuthenticated:
            fixture.provider->setAuthenticationStatus(
                AuthenticationStatus::notAuthenticated("Sign in first."));
            break;
        case AuthenticationStatus::Kind::unavailable:
            fixture.provider->setAuthenticationStatus(
                AuthenticationStatus::unavailable("Sign in first."));
            break;
        }
        // The provider holds three records even in the failing rows, so a count of 2 or 0 there
        // shows that no fetched record got through.
        fixture.provider->setPullRequests(threeOpen());
        if (!searchFailure.isEmpty())
            fixture.provider->setSearchFailure(searchFailure);

        const auto model = fixture.makeModel();
        QCOMPARE(model->hasSnapshot(), withData);
        // Read after makeModel(), so that a difference found later can only come from the refresh.
        const QByteArray before = fileContents(fixture.cachePath());
        const std::optional<QDateTime> refreshedBefore = model->lastRefreshed();
        QSignalSpy refreshing(model.get(), &PullRequestMenuModel::isRefreshingChanged);

        QCoro::waitFor(model->refresh());

        QCOMPARE(int(model->state().kind()), state);
        QCOMPARE(model->state().message(), stateMessage);
        // An absent error is mapped to an empty string, which is how the table writes "no error".
        QCOMPARE(model->refreshError().value_or(QString()), refreshError);
        QCOMPARE(model->rows().size(), rows);
        QCOMPARE(fileContents(fixture.cachePath()) != before, fileReplaced);
        // In the success row with cached data this relies on the snapshot's time differing from
        // the fixture clock's; equal times would look like no refresh.
        QCOMPARE(model->lastRefreshed() != refreshedBefore, fileReplaced);
        QVERIFY(!model->isRefreshing());
        // One change when the refresh starts and one when it ends, on the failing paths too.
        QCOMPARE(refreshing.count(), 2);
        if (fileReplaced) {
            // The name set on the provider for this run has to replace the one restored from the
            // snapshot, so the account comes from the authentication answer.
            QCOMPARE(model->account(), std::optional<QString>("hubot"));
            QCOMPARE(model->lastRefreshed(), std::optional<QDateTime>(fixture.clock->now()));
        }
    }

    // A success over identical data changes no watched property. Either failure changes just
    // refreshErrorChanged, once, from no error to a warning.
    void overShownDataOnlyChangesNotify_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("warnings"); // refreshErrorChanged
        QTest::newRow("success") << "success" << 0;
        QTest::newRow("signed out") << "signed out" << 1;
        QTest::newRow("fetch failed") << "fetch failed" << 1;
    }
    void overShownDataOnlyChangesNotify() {
        QFETCH(QString, outcome);
        QFETCH(int, warnings);
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.writeSnapshot(ModelFixture::snapshotOf(threeOpen(), {app}));
        fixture.provider->setPullRequests(threeOpen());
        if (outcome == "signed out")
            fixture.provider->setAuthenticationStatus(
                AuthenticationStatus::notAuthenticated("Sign in first."));
        else if (outcome == "fetch failed")
            fixture.provider->setSearchFailure("down");
        const auto model = fixture.makeModel();
        // The restore has already moved the state to loaded here. Were it still pending, the spies
        // below would count its changes as the refresh's.
        QCOMPARE(model->state(), State::loaded());
        QSignalSpy stateChanged(model.get(), &PullRequestMenuModel::stateChanged);
        QSignalSpy accountChanged(model.get(), &PullRequestMenuModel::accountChanged);
        QSignalSpy snapshotChanged(model.get(), &PullRequestMenuModel::hasSnapshotChanged);
        QSignalSpy refreshErrorChanged(model.get(), &PullRequestMenuModel::refreshErrorChanged);

        QCoro::waitFor(model->refresh());

        // Loaded while loaded, the same account, data still present: no notification.
        QCOMPARE(model->state(), State::loaded());
        QCOMPARE(stateChanged.count(), 0);
        // In the "signed out" row this also shows that a lost sign-in does not clear the account
        // belonging to the cached data.
        QCOMPARE(model->account(), std::optional<QString>("octocat"));
        QCOMPARE(accountChanged.count(), 0);
        QCOMPARE(snapshotChanged.count(), 0);
        QCOMPARE(refreshErrorChanged.count(), warnings);
    }

    // stateAfter is the state the model had entered when the held call began. Cancelling does not
    // roll it back to idle: a stop during authentication leaves checkingAuthentication, and a stop
    // during either later call leaves loading.
    void cancellationAppliesNothing_data() {
        QTest::addColumn<int>("heldAt");
        QTest::addColumn<int>("stateAfter");
        QTest::newRow("while checking authentication")
            << int(Op::authentication) << int(State::Kind::checkingAuthentication);
        QTest::newRow("while searching") << int(Op::pullRequests) << int(State::Kind::loading);
        QTest::newRow("while listing repositories")
            << int(Op::repositories) << int(State::Kind::loading);
    }
    void cancellationAppliesNothing() {
        QFETCH(int, heldAt);
        QFETCH(int, stateAfter);
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.provider->setPullRequests(threeOpen());
        // The hold has to be in place before the refresh starts, or the call could finish before
        // there is anything to cancel.
        fixture.provider->hold(Op(heldAt), true);
        const auto model = fixture.makeModel();
        QSignalSpy dataChanged(model.get(), &PullRequestMenuModel::allPullRequestsChanged);

        std::stop_source stop;
        auto refresh = model->refresh(stop.get_token());
        // Runs the event loop until the call is parked in the provider. Requesting the stop
        // earlier could end the refresh at a different suspension than the row names.
        QTRY_COMPARE(fixture.provider->waiting(Op(heldAt)), 1);
        stop.request_stop();
        // The held operation is not released, so this wait can end only because the stop request
        // ends the call. The task is move-only, hence the std::move.
        QCoro::waitFor(std::move(refresh));

        QVERIFY(!model->isRefreshing());
        QCOMPARE(int(model->state().kind()), stateAfter);
        QCOMPARE(dataChanged.count(), 0);
        QVERIFY(model->rows().isEmpty());
        QCOMPARE(model->refreshError(), std::nullopt);
        QCOMPARE(model->lastRefreshed(), std::nullopt);
        QVERIFY(!QFile::exists(fixture.cachePath()));
    }

    // A refresh that is already running is not joined or queued behind. The second call completes
    // while the first is still parked, and it adds no provider calls.
    void aSecondCallWhileRunningReturnsAtOnce() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.provider->hold(Op::pullRequests, true);
        const auto model = fixture.makeModel();

        auto first = model->refresh();
        QTRY_COMPARE(fixture.provider->waiting(Op::pullRequests), 1);
        // The search is still held here, so this wait would hang if the second call waited for the
        // first.
        QCoro::waitFor(model->refresh());
        QVERIFY(model->isRefreshing());
        fixture.provider->release(Op::pullRequests);
        QCoro::waitFor(std::move(first));

        QCOMPARE(fixture.provider->calls(Op::authentication), 1);
        QCOMPARE(fixture.provider->calls(Op::pullRequests), 1);
    }

    // Traced: number 1 arrives at t1 and again at t2, so the t2 title wins but keeps first place.
    // Number 3 arrives at t2 and then at t1, so the late, older duplicate is ignored. Numbers 2
    // and 4 are not open and drop out, leaving "first, newer" and "kept".
    void keepsOneOpenRecordPerPullRequest() {
        const QDateTime t1 = PullRequestBuilder::baseTime();
        const QDateTime t2 = t1.addSecs(60);
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.provider->setPullRequests({
            PullRequestBuilder(app, 1).title("first, older").updatedAt(t1),
            PullRequestBuilder(app, 2).title("merged").state(PullRequestState::merged),
            PullRequestBuilder(app, 3).title("kept").updatedAt(t2),
            PullRequestBuilder(app, 1).title("first, newer").updatedAt(t2),
            PullRequestBuilder(app, 3).title("older duplicate").updatedAt(t1),
            PullRequestBuilder(app, 4).title("closed").state(PullRequestState::closed),
        });
        const auto model = fixture.makeModel();
        QCoro::waitFor(model->refresh());

        QStringList titles;
        for (const PullRequest& pullRequest : model->allPullRequests())
            titles.append(pullRequest.title());
        QCOMPARE(titles, (QStringList{"first, newer", "kept"}));
        // The file gets the filtered list, not the provider's raw answer.
        QCOMPARE(readSnapshot(fixture.cachePath()).pullRequests, model->allPullRequests());
    }

    // Identity is repository plus number: "c" is also number 1 but lives in other/app, so it
    // stays. The record one second later replaces the content of "a" without moving it behind "b".
    void uniquePullRequestsKeepsFirstPositionAndLatestContent() {
        const QDateTime t = PullRequestBuilder::baseTime();
        const QList<PullRequest> input{
            PullRequestBuilder(app, 1).title("a").updatedAt(t),
            PullRequestBuilder(app, 2).title("b").updatedAt(t),
            PullRequestBuilder(app, 1).title("a, same time").updatedAt(t),
            PullRequestBuilder(app, 1).title("a, later").updatedAt(t.addSecs(1)),
            PullRequestBuilder("other/app", 1).title("c").updatedAt(t),
        };
        QStringList titles;
        for (const PullRequest& pullRequest : PullRequestMenuModel::uniquePullRequests(input))
            titles.append(pullRequest.title());
        QCOMPARE(titles, (QStringList{"a, later", "b", "c"}));
    }

    // The search succeeded, so a failed listing is not reported as a refresh error. The repository
    // list then holds bare names without details, sorted and without duplicates: zeta/one,
    // acme/app, zeta/one becomes acme/app, zeta/one.
    void failedListingFallsBackToTheFetchedRepositories() {
        ModelFixture fixture;
        fixture.selectRepositories({"zeta/one", "acme/app"});
        fixture.provider->setPullRequests({PullRequestBuilder("zeta/one", 1),
                                           PullRequestBuilder(app, 2),
                                           PullRequestBuilder("zeta/one", 3)});
        fixture.provider->setListingFailure("listing failed");
        const auto model = fixture.makeModel();
        QCoro::waitFor(model->refresh());

        const QList<RepositorySummary> expected{
            {"acme/app", std::nullopt, std::nullopt, std::nullopt, false},
            {"zeta/one", std::nullopt, std::nullopt, std::nullopt, false}};
        QCOMPARE(model->repositories(), expected);
        QCOMPARE(model->refreshError(), std::nullopt);
        QCOMPARE(model->state(), State::loaded());
    }

    // Besides the data, the snapshot records the conditions of the search. A later start compares
    // them with the current settings before adopting the file, so they must match what the
    // provider was really asked for.
    void listedRepositoriesReachThePickerAndTheSnapshot() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        const QList<RepositorySummary> listed{{app, "private", "Swift", "main", false},
                                              {"acme/old", "public", std::nullopt, "trunk", true}};
        fixture.provider->setRepositoryList(listed);
        fixture.provider->setPullRequests(threeOpen());
        const auto model = fixture.makeModel();
        QCoro::waitFor(model->refresh());

        QCOMPARE(model->repositories(), listed);
        const CachedPullRequestSnapshot snapshot = readSnapshot(fixture.cachePath());
        QCOMPARE(snapshot.repositories, listed);
        QCOMPARE(snapshot.account, std::optional<QString>("octocat"));
        QCOMPARE(snapshot.reviewerScope, std::optional<ReviewerScope>(ReviewerScope::myself));
        QCOMPARE(snapshot.repositoryScope, std::optional<QSet<QString>>({app}));
        QCOMPARE(snapshot.reviewFilters, std::nullopt);
        QCOMPARE(snapshot.states, std::optional<QSet<PullRequestState>>({PullRequestState::open}));
        QCOMPARE(snapshot.refreshedAt, fixture.clock->now());
        QCOMPARE(fixture.provider->searchCalls().at(0).repositories, QSet<QString>{app});
        QCOMPARE(fixture.provider->searchCalls().at(0).reviewerScope, ReviewerScope::myself);
    }

    // The stored name has no "configured" mark. It survives construction, is used for the first
    // search, and is then cleared and marked as configured. The three records stay in
    // allPullRequests, but with nothing selected they make no rows.
    void firstRefreshOfAFreshInstallClearsTheSelection() {
        ModelFixture fixture;
        // Names stored by an older version that never marked the selection as configured.
        fixture.defaults->setStoredValue("filters.repositories", QStringList{app});
        fixture.provider->setPullRequests(threeOpen());
        const auto model = fixture.makeModel();
        QCOMPARE(model->selectedRepositories(), QSet<QString>{app});
        QCoro::waitFor(model->refresh());

        QVERIFY(model->selectedRepositories().isEmpty());
        QCOMPARE(fixture.defaults->storedValue("filters.repositoriesConfigured"), QVariant(true));
        QCOMPARE(fixture.defaults->storedValue("filters.repositories"), QVariant(QStringList{}));
        QVERIFY(model->rows().isEmpty());
        QCOMPARE(model->state(), State::loaded());
        QCOMPARE(model->allPullRequests().size(), 3);
        // The search ran for the selection of the moment, which the snapshot records.
        QCOMPARE(readSnapshot(fixture.cachePath()).repositoryScope,
                 std::optional<QSet<QString>>({app}));

        QCoro::waitFor(model->refresh());
        // The scope is now present but empty, which is different from an absent scope; the
        // explicit inner set builds exactly that.
        QCOMPARE(readSnapshot(fixture.cachePath()).repositoryScope,
                 std::optional<QSet<QString>>(QSet<QString>()));
    }

    // A result is applied only if the selection it was searched for still stands. Here acme/lib is
    // added while the search for acme/app is parked, so that answer is dropped.
    void aSelectionChangeDuringTheSearchDropsTheResult() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.provider->setPullRequests(threeOpen());
        fixture.provider->hold(Op::pullRequests, true);
        const auto model = fixture.makeModel();
        QSignalSpy dataChanged(model.get(), &PullRequestMenuModel::allPullRequestsChanged);

        auto refresh = model->refresh();
        QTRY_COMPARE(fixture.provider->waiting(Op::pullRequests), 1);
        model->toggleRepository("acme/lib");
        // Lifting the hold before the release lets the follow-up search pass straight through;
        // otherwise it would park too and the model would not reach loaded.
        fixture.provider->hold(Op::pullRequests, false);
        fixture.provider->release(Op::pullRequests);
        QCoro::waitFor(std::move(refresh));

        QVERIFY(!model->isRefreshing());
        QCOMPARE(dataChanged.count(), 0);
        // Dropping the result sets no new state, so the model stays in loading until the follow-up
        // refresh finishes.
        QCOMPARE(model->state(), State::loading());
        QVERIFY(!QFile::exists(fixture.cachePath()));

        // The toggle's own refresh comes next, for the new selection.
        fixture.clock->advance(std::chrono::milliseconds(250));
        // The follow-up waits on the fixture's clock, so it starts only once the clock has been
        // advanced.
        QTRY_COMPARE(model->state(), State::loaded());
        QCOMPARE(fixture.provider->searchCalls().size(), 2);
        QCOMPARE(fixture.provider->searchCalls().at(1).repositories,
                 (QSet<QString>{app, "acme/lib"}));
        // Two searches ran but the data changed once, so the first answer was not applied late
        // either.
        QCOMPARE(dataChanged.count(), 1);
    }

    // The coroutine's task is held by the test and outlives the model. It must still run to its
    // end after the model is destroyed, and must write no cache file on the way.
    void aRefreshOutlivedByItsModelEndsQuietly() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.provider->hold(Op::pullRequests, true);
        auto model = fixture.makeModel();
        auto refresh = model->refresh();
        QTRY_COMPARE(fixture.provider->waiting(Op::pullRequests), 1);
        // Destroyed while the search is known to be parked, so the refresh has to resume without
        // its model.
        model.reset();
        // The model's end stops the search it was waiting for.
        QTRY_COMPARE(fixture.provider->waiting(Op::pullRequests), 0);
        QCoro::waitFor(std::move(refresh));
        QVERIFY(!QFile::exists(fixture.cachePath()));
    }
};

// Supplies a QCoreApplication, whose event loop the waits above need. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(MenuModelRefreshTest)
#include "tst_menu_model_refresh.moc"
