// Restoring the cached snapshot at start-up: when it is adopted, what it fills in, and
// that every failure is silent.

#include "ModelFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using State = PullRequestMenuModel::State;

namespace {

const QString app = QStringLiteral("acme/app");
const QString lib = QStringLiteral("acme/lib");

} // namespace

// Each test first puts the settings and the cache file in place and then calls makeModel, because
// the restore belongs to the model's start-up and later changes to the file would come too late.
// Most checks follow directly, without waiting for a refresh; only the last test opens the menu
// and waits for one to fail.
class MenuModelRestoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs the stored settings with the conditions recorded in the snapshot. A recorded
    // condition must fit the settings, while an absent one does not count against the snapshot.
    void conditions_data() {
        QTest::addColumn<QString>("storedReviewer");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<int>("snapshotReviewer");        // -1 absent, else ReviewerScope
        QTest::addColumn<QStringList>("repositoryScope"); // "<absent>" for none
        QTest::addColumn<QStringList>("reviewFilters");   // "<absent>" for none
        QTest::addColumn<QStringList>("states");          // "<absent>" for none
        QTest::addColumn<bool>("restored");

        // The marker keeps "not recorded" apart from "recorded as empty", which an empty list
        // stands for. The difference decides the outcome for the states.
        const QStringList absent{"<absent>"};
        const int myself = int(ReviewerScope::myself);
        const int any = int(ReviewerScope::any);
        // An empty set of review filters is recorded here, and it is as acceptable as none
        // recorded.
        QTest::newRow("taken under the current conditions")
            << "Myself" << QStringList{app} << myself << QStringList{app} << QStringList{}
            << QStringList{"open"} << true;
        // A snapshot taken for any reviewer is refused under the narrower filter, even though the
        // repositories match.
        QTest::newRow("scope any, filter Myself")
            << "Myself" << QStringList{app} << any << QStringList{app} << absent
            << QStringList{"open"} << false;
        QTest::newRow("scope any, filter Any")
            << "Any" << QStringList{app} << any << QStringList{app} << absent << QStringList{"open"}
            << true;
        // A wider repository scope is refused too: {app, lib} does not equal the selected {app}.
        QTest::newRow("one repository more than selected")
            << "Myself" << QStringList{app} << myself << QStringList{app, lib} << absent
            << QStringList{"open"} << false;
        QTest::newRow("same repositories in another order")
            << "Myself" << QStringList{lib, app} << myself << QStringList{app, lib} << absent
            << QStringList{"open"} << true;
        QTest::newRow("with review filters")
            << "Myself" << QStringList{app} << myself << QStringList{app} << QStringList{"Approved"}
            << QStringList{"open"} << false;
        QTest::newRow("open and merged states")
            << "Myself" << QStringList{app} << myself << QStringList{app} << absent
            << QStringList{"open", "merged"} << false;
        // An empty set of states is refused, unlike absent states, which the row below accepts.
        QTest::newRow("no states at all") << "Myself" << QStringList{app} << myself
                                          << QStringList{app} << absent << QStringList{} << false;
        // With nothing recorded there is nothing to contradict the settings, so the snapshot is
        // adopted although its data was not tied to this selection.
        QTest::newRow("older version without conditions")
            << "Any" << QStringList{lib} << -1 << absent << absent << absent << true;
    }
    void conditions() {
        QFETCH(QString, storedReviewer);
        QFETCH(QStringList, selection);
        QFETCH(int, snapshotReviewer);
        QFETCH(QStringList, repositoryScope);
        QFETCH(QStringList, reviewFilters);
        QFETCH(QStringList, states);
        QFETCH(bool, restored);

        ModelFixture fixture;
        fixture.selectRepositories(selection);
        fixture.defaults->setStoredValue("filters.reviewers", storedReviewer);
        // Both pull requests are there in every row, whatever scope is recorded. The conditions
        // set by snapshotOf are overwritten below, so the empty selection passed here has no
        // effect on the scope.
        CachedPullRequestSnapshot snapshot =
            ModelFixture::snapshotOf({PullRequestBuilder(app, 1), PullRequestBuilder(lib, 2)}, {});
        const auto asSet = [](const QStringList& list) -> std::optional<QSet<QString>> {
            if (list == QStringList{"<absent>"})
                return std::nullopt;
            return QSet<QString>(list.begin(), list.end());
        };
        // A negative number stands for an absent scope, as the column holds a plain int and not an
        // optional.
        snapshot.reviewerScope =
            snapshotReviewer < 0 ? std::nullopt
                                 : std::optional<ReviewerScope>(ReviewerScope(snapshotReviewer));
        snapshot.repositoryScope = asSet(repositoryScope);
        snapshot.reviewFilters = asSet(reviewFilters);
        if (states == QStringList{"<absent>"}) {
            snapshot.states = std::nullopt;
        } else {
            QSet<PullRequestState> stateSet;
            // The result is dereferenced unchecked, so the words in the table must be raw values
            // of PullRequestState.
            for (const QString& word : states)
                stateSet.insert(*fromRawValue<PullRequestState>(word));
            snapshot.states = stateSet;
        }
        fixture.writeSnapshot(snapshot);

        const auto model = fixture.makeModel();
        QCOMPARE(model->hasSnapshot(), restored);
        QCOMPARE(model->state(), restored ? State::loaded() : State::idle());
        // The selection narrows the rows but not the adopted data: with only app selected, both
        // pull requests are held and one row is shown.
        QCOMPARE(model->allPullRequests().size(), restored ? 2 : 0);
        QCOMPARE(model->lastRefreshed().has_value(), restored);
        QCOMPARE(model->account(), restored ? std::optional<QString>("octocat") : std::nullopt);
        // One pull request per repository; only the selected ones make rows.
        const int selectedRows = int(selection.contains(app)) + int(selection.contains(lib));
        QCOMPARE(model->rows().size(), restored ? selectedRows : 0);
        // A refused snapshot leaves no error behind; the model just starts idle and empty.
        QCOMPARE(model->refreshError(), std::nullopt);
        QCOMPARE(model->settingsError(), std::nullopt);
    }

    // Four records go in and two come out. The merged one is dropped, and the two records of app
    // number 1 collapse into the one updated last, "newer", which is five seconds younger than
    // "older".
    void adoptsOpenUniqueRecordsAndTheRepositoryList() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        const QDateTime t = PullRequestBuilder::baseTime();
        CachedPullRequestSnapshot snapshot = ModelFixture::snapshotOf(
            {
                PullRequestBuilder(app, 1).title("older").updatedAt(t),
                PullRequestBuilder(app, 2).title("merged").state(PullRequestState::merged),
                PullRequestBuilder(app, 3).title("three"),
                PullRequestBuilder(app, 1).title("newer").updatedAt(t.addSecs(5)),
            },
            {app});
        // Without recorded states the snapshot passes the conditions, so it is the restore itself
        // that has to drop the merged record.
        snapshot.states = std::nullopt;
        // The 750 milliseconds show that the fraction is cut off: 08:30:15.750 comes back as
        // 08:30:15, where rounding would give 08:30:16.
        snapshot.refreshedAt = QDateTime(QDate(2025, 2, 1), QTime(8, 30, 15, 750), Qt::UTC);
        fixture.writeSnapshot(snapshot);

        const auto model = fixture.makeModel();
        QStringList titles;
        for (const PullRequest& pullRequest : model->allPullRequests())
            titles.append(pullRequest.title());
        QCOMPARE(titles, (QStringList{"newer", "three"}));
        QCOMPARE(model->repositories(), snapshot.repositories);
        // The file keeps whole seconds.
        QCOMPARE(model->lastRefreshed(),
                 std::optional<QDateTime>(QDateTime(QDate(2025, 2, 1), QTime(8, 30, 15), Qt::UTC)));
        QCOMPARE(model->rows().size(), 2);
        // Restoring starts nothing and announces nothing.
        QVERIFY(!model->refreshTask());
        QVERIFY(!model->notificationDeliveryTask());
        QVERIFY(!model->newPullRequestBaseline());
        QCOMPARE(fixture.provider->calls(FakePullRequestProvider::Operation::authentication), 0);
    }

    // Only the list is stored, without the repositoriesConfigured flag that marks it as the user's
    // choice. The model empties the selection, so there are no rows, yet it keeps the restored
    // pull request.
    void anUnconfiguredSelectionIsClearedButTheDataStays() {
        ModelFixture fixture;
        fixture.defaults->setStoredValue("filters.repositories", QStringList{app});
        fixture.writeSnapshot(ModelFixture::snapshotOf({PullRequestBuilder(app, 1)}, {app}));
        const auto model = fixture.makeModel();
        QVERIFY(model->hasSnapshot());
        QCOMPARE(model->allPullRequests().size(), 1);
        QVERIFY(model->selectedRepositories().isEmpty());
        QVERIFY(model->rows().isEmpty());
        // The cleared selection is written back together with the flag, so the next start finds a
        // configured, empty selection.
        QCOMPARE(fixture.defaults->storedValue("filters.repositories"), QVariant(QStringList{}));
        QCOMPARE(fixture.defaults->storedValue("filters.repositoriesConfigured"), QVariant(true));
    }

    // One bad name, in a pull request or in the repository list, rejects the whole snapshot and
    // not just its own record.
    void aRepositoryNameGitHubWouldNotGiveIsNotAdopted_data() {
        QTest::addColumn<QString>("pullRequestRepository");
        QTest::addColumn<QString>("listedRepository");
        QTest::addColumn<bool>("restored");

        QTest::newRow("names GitHub gives") << app << lib << true;
        QTest::newRow("pull request of the parent folder") << "acme/.." << lib << false;
        QTest::newRow("pull request of a nested path") << "acme/app/../.." << lib << false;
        QTest::newRow("pull request without owner") << "app" << lib << false;
        QTest::newRow("listed repository of the parent folder") << app << "acme/.." << false;
        // The text after the blank has the form of a GitHub search qualifier, which a repository
        // name can never contain.
        QTest::newRow("listed repository with a blank") << app << "acme/lib is:closed" << false;
    }
    void aRepositoryNameGitHubWouldNotGiveIsNotAdopted() {
        QFETCH(QString, pullRequestRepository);
        QFETCH(QString, listedRepository);
        QFETCH(bool, restored);
        ModelFixture fixture;
        fixture.selectRepositories({app});
        // The first pull request is valid in every row, so a count of zero below proves that good
        // records are not adopted next to a bad one.
        CachedPullRequestSnapshot snapshot = ModelFixture::snapshotOf(
            {PullRequestBuilder(app, 1), PullRequestBuilder(pullRequestRepository, 2)}, {app});
        snapshot.repositories.append(
            RepositorySummary{listedRepository, std::nullopt, std::nullopt, std::nullopt, false});
        fixture.writeSnapshot(snapshot);

        const auto model = fixture.makeModel();
        QCOMPARE(model->hasSnapshot(), restored);
        QCOMPARE(model->allPullRequests().size(), restored ? 2 : 0);
        // In the accepted case this is the one repository that snapshotOf lists plus the one
        // appended above.
        QCOMPARE(model->repositories().size(), restored ? 2 : 0);
        QCOMPARE(model->state(), restored ? State::loaded() : State::idle());
    }

    void unreadableFilesAreIgnored_data() {
        QTest::addColumn<QByteArray>("contents");
        // Empty contents mean that the test writes no file at all.
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{not json");
        QTest::newRow("required member missing")
            << QByteArray(R"({"pullRequests":[],"repositories":[]})");
        QTest::newRow("date in another form")
            << QByteArray(R"({"pullRequests":[],"repositories":[],"refreshedAt":"1 March 2025"})");
        // Valid JSON with a valid date, so the unknown word "all" is the only reason to fail.
        QTest::newRow("unknown scope word") << QByteArray(
            R"({"pullRequests":[],"repositories":[],"refreshedAt":"2025-03-01T10:00:00Z","reviewerScope":"all"})");
        // The outer members are all valid here; a single incomplete record makes the whole file
        // unreadable.
        QTest::newRow("malformed record") << QByteArray(
            R"({"pullRequests":[{"title":"x"}],"repositories":[],"refreshedAt":"2025-03-01T10:00:00Z"})");
    }
    void unreadableFilesAreIgnored() {
        QFETCH(QByteArray, contents);
        ModelFixture fixture;
        fixture.selectRepositories({app});
        if (!contents.isEmpty()) {
            // QFile creates a file but not its parent folders, so the cache folder has to be made
            // first.
            QVERIFY(QDir().mkpath(QFileInfo(fixture.cachePath()).path()));
            QFile file(fixture.cachePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed and flushed when it goes out of scope at the end of this block,
            // before the model reads it.
            file.write(contents);
        }
        const auto model = fixture.makeModel();
        QCOMPARE(model->state(), State::idle());
        QVERIFY(!model->hasSnapshot());
        QCOMPARE(model->lastRefreshed(), std::nullopt);
        QCOMPARE(model->refreshError(), std::nullopt);
        QCOMPARE(model->settingsError(), std::nullopt);
        // A file that failed to restore stays for the next refresh to replace.
        QCOMPARE(QFile::exists(fixture.cachePath()), !contents.isEmpty());
    }

    // A refresh that fails must not take away what the restore brought: the rows and the loaded
    // state stay, and the failure shows only in refreshError.
    void failuresAfterARestoreKeepTheRows() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.writeSnapshot(ModelFixture::snapshotOf(
            {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2)}, {app}));
        fixture.provider->setAuthenticationStatus(
            AuthenticationStatus::notAuthenticated("You are not logged in."));
        const auto model = fixture.makeModel();
        QCOMPARE(model->rows().size(), 2);
        // Opening the menu starts a refresh that ends later, so the next line runs the event loop
        // until the error appears.
        model->menuOpened();
        QTRY_VERIFY(model->refreshError().has_value());
        // The provider's own message follows a prefix that tells the user the rows are cached
        // ones.
        QCOMPARE(*model->refreshError(), QString("Showing cached data: You are not logged in."));
        QCOMPARE(model->rows().size(), 2);
        QCOMPARE(model->state(), State::loaded());
    }
};

// Runs the tests under a QCoreApplication, which gives them an event loop without needing a
// display.
QTEST_GUILESS_MAIN(MenuModelRestoreTest)
#include "tst_menu_model_restore.moc"
