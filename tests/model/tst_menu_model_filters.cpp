// Which pull requests become rows, the filter toggles and what they store, the change rules
// of the observable properties, visits, the login item and the editor's early failures.

#include "ModelFixture.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using State = PullRequestMenuModel::State;

// Lets PullRequest travel through a QVariant, which QTest::addColumn and QFETCH need in order to
// carry a whole pull request as test data.
Q_DECLARE_METATYPE(PullRequest)

namespace {

const QString app = QStringLiteral("acme/app");

// The four flags are set independently and nothing checks that they agree. The table relies on
// this for a submitted review that is neither an approval, a change request nor a comment:
// activity(false, false, false, true).
ReviewActivity activity(bool approval, bool changes, bool commented, bool submitted) {
    ReviewActivity result;
    result.hasApproval = approval;
    result.hasChangesRequested = changes;
    result.hasCommentedReview = commented;
    result.hasSubmittedReview = submitted;
    return result;
}

/// A model holding exactly `pullRequests`, restored from a snapshot, with `app` selected.
std::unique_ptr<PullRequestMenuModel> holding(ModelFixture& fixture,
                                              const QList<PullRequest>& pullRequests) {
    // Selection and snapshot have to be in place before makeModel(), because the model is expected
    // to start with them. Writing them afterwards would leave a test looking at a model without
    // its pull requests.
    fixture.selectRepositories({app});
    fixture.writeSnapshot(ModelFixture::snapshotOf(pullRequests, {app}));
    return fixture.makeModel();
}

template <typename Filter>
void setFilters(FakeUserDefaults& defaults, const QString& key, const QSet<Filter>& values) {
    defaults.setStoredValue(key, MenuModelSettings::sortedRawValues(values));
}

} // namespace

class MenuModelFiltersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one pull request, the four stored filter lists and whether a menu row should
    // result. A row normally opens three filters wide and narrows the fourth, so a wrong result
    // points at a single filter.
    void rowPredicate_data() {
        QTest::addColumn<PullRequest>("pullRequest");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QStringList>("reviews");
        QTest::addColumn<QStringList>("mergeabilities");
        QTest::addColumn<bool>("shown");

        // The defaults for the filters a row is not about. For reviews an empty list means that no
        // review filter applies, whereas an empty status list hides everything, as the row "no
        // status at all" shows.
        const QStringList open{"Open"}, draftOnly{"Draft"}, both{"Draft", "Open"};
        const QStringList allChecks{"Fail", "None", "Pass", "Pending"};
        const QStringList allMerge{"Conflicting", "Mergeable", "Unknown"};
        const QStringList noReviews{};
        const QStringList allReviews{"Approved", "Changes Requested", "Commented", "None"};
        const auto pr = [](qint64 number) { return PullRequestBuilder(app, number); };

        QTest::newRow("plain open")
            << pr(1).build() << open << allChecks << noReviews << allMerge << true;
        // The repository is the only difference from "plain open": acme/lib is not selected, so
        // its pull request is hidden although every filter would admit it.
        QTest::newRow("other repository") << PullRequestBuilder("acme/lib", 1).build() << open
                                          << allChecks << noReviews << allMerge << false;
        // Draft and open exclude each other here. A draft is hidden by {"Open"} and shown by
        // {"Draft"}, and a pull request that is not a draft behaves the other way round in the
        // rows below.
        QTest::newRow("draft with Open only")
            << pr(1).draft().build() << open << allChecks << noReviews << allMerge << false;
        QTest::newRow("draft with Draft")
            << pr(1).draft().build() << draftOnly << allChecks << noReviews << allMerge << true;
        QTest::newRow("open with Draft only")
            << pr(1).build() << draftOnly << allChecks << noReviews << allMerge << false;
        QTest::newRow("no status at all")
            << pr(1).build() << QStringList{} << allChecks << noReviews << allMerge << false;
        QTest::newRow("conflicting filtered out")
            << pr(1).mergeability(PullRequestMergeability::conflicting).build() << both << allChecks
            << noReviews << QStringList{"Mergeable", "Unknown"} << false;
        QTest::newRow("unknown mergeability kept")
            << pr(1).mergeability(PullRequestMergeability::unknown).build() << both << allChecks
            << noReviews << QStringList{"Unknown"} << true;
        // With only Pass selected, checks(3, 5, 1) is hidden and checks(5, 5, 0) in the next row
        // is shown.
        QTest::newRow("failing checks with Pass only")
            << pr(1).checks(3, 5, 1).build() << open << QStringList{"Pass"} << noReviews << allMerge
            << false;
        QTest::newRow("passing checks with Pass only")
            << pr(1).checks(5, 5, 0).build() << open << QStringList{"Pass"} << noReviews << allMerge
            << true;
        // A pull request without checks counts as None, not as Pass. Selecting the three other
        // values therefore hides it.
        QTest::newRow("no checks needs None")
            << pr(1).build() << open << QStringList{"Pass", "Pending", "Fail"} << noReviews
            << allMerge << false;
        // This review activity matches none of the four values: three flags are false, and None
        // rejects it because a review was submitted. It is shown only because selecting all values
        // switches the review filter off, just like selecting none.
        QTest::newRow("every review value is no review filter")
            << pr(1).reviewActivity(activity(false, false, false, true)).build() << open
            << allChecks << allReviews << allMerge << true;
        // None looks at whether a review was submitted. A pending review state with no submitted
        // review still counts as None.
        QTest::newRow("None matches without a submitted review")
            << pr(1)
                   .reviewState(ReviewState::pending)
                   .reviewActivity(activity(false, false, false, false))
                   .build()
            << open << allChecks << QStringList{"None"} << allMerge << true;
        QTest::newRow("None rejects a submitted review")
            << pr(1).reviewActivity(activity(false, false, false, true)).build() << open
            << allChecks << QStringList{"None"} << allMerge << false;
        QTest::newRow("Approved matches an approval")
            << pr(1).reviewActivity(activity(true, false, false, true)).build() << open << allChecks
            << QStringList{"Approved"} << allMerge << true;
        // The selected values are joined by "or". Approved fails here, but the comment flag
        // satisfies Commented, so the pull request stays although it also has changes requested,
        // which is not selected.
        QTest::newRow("any selected value may match")
            << pr(1).reviewActivity(activity(false, true, true, true)).build() << open << allChecks
            << QStringList{"Approved", "Commented"} << allMerge << true;
        QTest::newRow("Changes Requested rejects a plain comment")
            << pr(1).reviewActivity(activity(false, false, true, true)).build() << open << allChecks
            << QStringList{"Changes Requested"} << allMerge << false;
    }
    // Runs one table row against a real model built from stored settings, so it covers reading the
    // stored filter names as well as applying them.
    void rowPredicate() {
        QFETCH(PullRequest, pullRequest);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, reviews);
        QFETCH(QStringList, mergeabilities);
        QFETCH(bool, shown);

        ModelFixture fixture;
        // All filter settings are stored before holding() creates the model, so that they are the
        // values it starts with.
        fixture.defaults->setStoredValue("filters.status", statuses);
        fixture.defaults->setStoredValue("filters.checks", checks);
        fixture.defaults->setStoredValue("filters.schemaVersion", qint64(2));
        fixture.defaults->setStoredValue("filters.reviewStates", reviews);
        fixture.defaults->setStoredValue("filters.mergeability", mergeabilities);
        const auto model = holding(fixture, {pullRequest});
        // Proves that the pull request was restored. Without this check, a row expecting no result
        // would also pass if the snapshot had failed to load.
        QCOMPARE(model->allPullRequests().size(), 1);
        QCOMPARE(model->rows().size(), shown ? 1 : 0);
    }

    // Checks that a toggle writes the new selection in sorted order, rebuilds the rows at once and
    // sends one signal of each kind per toggle.
    void togglesStoreSortedAndRebuild() {
        ModelFixture fixture;
        const auto model =
            holding(fixture, {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2).draft()});
        // The starting status filter is Open alone, so the draft is held by the model but has no
        // row yet.
        QCOMPARE(model->rows().size(), 1);
        QSignalSpy statusesChanged(model.get(), &PullRequestMenuModel::statusesChanged);
        QSignalSpy rowsChanged(model.get(), &PullRequestMenuModel::rowsChanged);
        // The number of searches so far is the reference for the end of the test, where it must be
        // unchanged.
        const int searches =
            fixture.provider->calls(FakePullRequestProvider::Operation::pullRequests);

        // Draft is added after Open but stored before it: the stored list is sorted, not kept in
        // the order of the toggles.
        model->toggleStatus(StatusFilter::draft);
        QCOMPARE(fixture.defaults->storedValue("filters.status"),
                 QVariant(QStringList{"Draft", "Open"}));
        QCOMPARE(model->rows().size(), 2);
        model->toggleStatus(StatusFilter::open);
        QCOMPARE(fixture.defaults->storedValue("filters.status"), QVariant(QStringList{"Draft"}));
        QCOMPARE(model->rows().size(), 1);
        QVERIFY(model->rows().at(0).pullRequest().isDraft());
        QCOMPARE(statusesChanged.count(), 2);
        QCOMPARE(rowsChanged.count(), 2);

        // Every checks value is selected at first, so toggling each one once leaves an empty
        // selection. It is stored as an empty list rather than removed, and it hides every row.
        for (ChecksFilter value : allCases<ChecksFilter>)
            model->toggleChecks(value);
        QCOMPARE(fixture.defaults->storedValue("filters.checks"), QVariant(QStringList{}));
        QVERIFY(model->rows().isEmpty());
        // Filters act on fetched data: no search, no baseline.
        QCOMPARE(fixture.provider->calls(FakePullRequestProvider::Operation::pullRequests),
                 searches);
        QVERIFY(!model->refreshTask());
    }

    void togglingTwiceNotifiesTwiceAndRestores_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("status") << "status";
        QTest::newRow("checks") << "checks";
        QTest::newRow("review") << "review";
        QTest::newRow("mergeability") << "mergeability";
    }
    // Two toggles of the same value must cancel out, whatever its starting state, yet each must
    // still send its own signal. The comparison covers all four filters, so a toggle that
    // disturbed another filter would be noticed too.
    void togglingTwiceNotifiesTwiceAndRestores() {
        QFETCH(QString, filter);
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        // Joining each selection into text puts filters of four different types into one
        // comparable list.
        const QStringList before{raw(model->statuses()).join(','), raw(model->checks()).join(','),
                                 raw(model->reviewFilters()).join(','),
                                 raw(model->mergeabilities()).join(',')};
        // The four signals share one pointer type, which is what allows a conditional expression
        // to pick the one to watch.
        QSignalSpy spy(model.get(), filter == "status"   ? &PullRequestMenuModel::statusesChanged
                                    : filter == "checks" ? &PullRequestMenuModel::checksChanged
                                    : filter == "review"
                                        ? &PullRequestMenuModel::reviewFiltersChanged
                                        : &PullRequestMenuModel::mergeabilitiesChanged);
        const QString key = filter == "status"   ? "filters.status"
                            : filter == "checks" ? "filters.checks"
                            : filter == "review" ? "filters.reviewStates"
                                                 : "filters.mergeability";
        for (int i = 0; i < 2; ++i) {
            if (filter == "status")
                model->toggleStatus(StatusFilter::draft);
            else if (filter == "checks")
                model->toggleChecks(ChecksFilter::pending);
            else if (filter == "review")
                model->toggleReviewFilter(ReviewFilter::changesRequested);
            else
                model->toggleMergeability(MergeabilityFilter::unknown);
        }
        QCOMPARE(spy.count(), 2);
        const QStringList after{raw(model->statuses()).join(','), raw(model->checks()).join(','),
                                raw(model->reviewFilters()).join(','),
                                raw(model->mergeabilities()).join(',')};
        QCOMPARE(after, before);
        // The setting remains stored even though the selection is back where it began.
        QVERIFY(fixture.defaults->storedValue(key).isValid());
    }

    // Rows are announced on each rebuild, even when nothing about them changed. The state behaves
    // differently: it stays silent when set to an equal value.
    void rowsNotifyOnEveryRebuild() {
        ModelFixture fixture;
        const auto model = holding(fixture, {PullRequestBuilder(app, 1)});
        QSignalSpy rowsChanged(model.get(), &PullRequestMenuModel::rowsChanged);
        model->rebuildRows();
        model->rebuildRows();
        QCOMPARE(rowsChanged.count(), 2);
    }

    // The first refresh runs before the spy exists and brings the model into the failed state, so
    // the second one starts and ends with an equal value.
    void equalStatesNotifyNobody() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.provider->setSearchFailure("down");
        const auto model = fixture.makeModel();
        QCoro::waitFor(model->refresh());
        QCOMPARE(model->state(), State::failed("down"));
        QSignalSpy stateChanged(model.get(), &PullRequestMenuModel::stateChanged);
        QCoro::waitFor(model->refresh());
        // failed -> checking -> loading -> failed: three changes, none for an equal value.
        QCOMPARE(stateChanged.count(), 3);
        QCOMPARE(State::failed("down"), State::failed("down"));
        // Equality takes in both the message and the kind of state: a different text makes two
        // failures unequal, and the same text does not make signedOut equal to unavailable.
        QVERIFY(!(State::failed("down") == State::failed("other")));
        QVERIFY(!(State::signedOut("x") == State::unavailable("x")));
    }

    // The rows sit on both sides of the boundary: a visit at the very second of the update counts,
    // one second earlier does not.
    void visits_data() {
        QTest::addColumn<int>("visitOffset"); // seconds after updatedAt; INT_MIN: none
        QTest::addColumn<bool>("visited");
        QTest::newRow("never") << INT_MIN << false;
        QTest::newRow("exactly at the update") << 0 << true;
        QTest::newRow("one second earlier") << -1 << false;
        QTest::newRow("later") << 60 << true;
    }
    void visits() {
        QFETCH(int, visitOffset);
        QFETCH(bool, visited);
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        const PullRequest pullRequest = PullRequestBuilder(app, 9);
        // In the "never" row no date is stored at all, which must read as not visited.
        if (visitOffset != INT_MIN)
            fixture.defaults->setDate("lastVisitedAt." + pullRequest.id().storageKey(),
                                      pullRequest.updatedAt().addSecs(visitOffset));
        QCOMPARE(model->isVisited(pullRequest), visited);
    }

    void recordingAVisitMarksThePullRequest() {
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        // The update lies five seconds in the past, so a visit recorded now is later than it. An
        // update time in the future would leave the pull request unvisited even after
        // recordVisit().
        const PullRequest pullRequest =
            PullRequestBuilder(app, 9).updatedAt(QDateTime::currentDateTimeUtc().addSecs(-5));
        QVERIFY(!model->isVisited(pullRequest));
        model->recordVisit(pullRequest);
        QVERIFY(model->isVisited(pullRequest));
        // Spells out the full storage key, made of provider, host, repository and number. A
        // changed key format would lose the visits already stored, and a test using storageKey()
        // on both sides would not notice.
        QVERIFY(fixture.defaults->date("lastVisitedAt.github|github.com|acme/app|9").has_value());
    }

    // The column "registered" names the expected request, not the outcome. It is true in "register
    // fails" because registering was attempted, although the item ends up off.
    void launchAtLogin_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("forcedAfter"); // -1: the natural result
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<QString>("settingsError");
        QTest::addColumn<bool>("registered");

        using S = LoginItem::Status;
        QTest::newRow("register") << int(S::notRegistered) << "" << -1 << true << "" << true;
        QTest::newRow("unregister") << int(S::enabled) << "" << -1 << false << "" << false;
        QTest::newRow("not found registers") << int(S::notFound) << "" << -1 << true << "" << true;
        // Registering succeeds here, but the system still wants an approval. The switch therefore
        // reads as off, and no error is shown.
        QTest::newRow("waiting for approval stays off")
            << int(S::requiresApproval) << "" << int(S::requiresApproval) << false << "" << true;
        QTest::newRow("register fails") << int(S::notRegistered) << "disk full" << -1 << false
                                        << "Open at Login could not be changed: disk full" << true;
        QTest::newRow("unregister fails")
            << int(S::enabled) << "read-only" << -1 << true
            << "Open at Login could not be changed: read-only" << false;
    }
    void launchAtLogin() {
        QFETCH(int, before);
        QFETCH(QString, failure);
        QFETCH(int, forcedAfter);
        QFETCH(bool, enabledAfter);
        QFETCH(QString, settingsError);
        QFETCH(bool, registered);

        ModelFixture fixture;
        fixture.loginItem->setStatus(LoginItem::Status(before));
        // Has to be set before the toggle, since it replaces the status that the request would
        // otherwise lead to.
        if (forcedAfter >= 0)
            fixture.loginItem->setStatusAfterRequest(LoginItem::Status(forcedAfter));
        // Both requests are made to fail, so the row need not say which one the toggle will
        // choose.
        if (!failure.isEmpty()) {
            fixture.loginItem->setRegisterFailure(failure);
            fixture.loginItem->setUnregisterFailure(failure);
        }
        const auto model = fixture.makeModel();
        model->toggleLaunchAtLogin();
        QCOMPARE(model->launchAtLoginEnabled(), enabledAfter);
        QCOMPARE(model->settingsError().value_or(QString()), settingsError);
        // The two counts together show that one toggle makes exactly one request and does not try
        // the opposite one after a failure.
        QCOMPARE(fixture.loginItem->registerCalls(), registered ? 1 : 0);
        QCOMPARE(fixture.loginItem->unregisterCalls(), registered ? 0 : 1);
        // A later success clears the earlier failure.
        fixture.loginItem->setRegisterFailure(std::nullopt);
        fixture.loginItem->setUnregisterFailure(std::nullopt);
        // In "register fails" the item is still unregistered, so this toggle registers again and
        // succeeds. The error must then be absent, not merely an empty text.
        model->toggleLaunchAtLogin();
        QCOMPARE(model->settingsError(), std::nullopt);
    }

    // The clone is looked for under the last part of the repository name: acme/app in <tmp> gives
    // <tmp>/app. Blanks around the directory are dropped before the path is built, and a directory
    // of blanks alone counts as empty.
    void editorNeedsAProjectDirectoryAndAClone_data() {
        QTest::addColumn<QString>("projectDirectory"); // "<tmp>" is replaced by a temporary folder
        QTest::addColumn<QString>("expected");         // "<tmp>" likewise
        QTest::newRow("empty") << ""
                               << "Open Menu > Repositories and set Project Directory first.";
        QTest::newRow("blanks and line breaks")
            << " \t\n "
            << "Open Menu > Repositories and set Project Directory first.";
        QTest::newRow("no clone in the folder")
            << "  <tmp>  "
            << "The repository directory does not exist at <tmp>/app.";
        QTest::newRow("a file where the clone should be")
            << "<tmp>/files"
            << "The repository directory does not exist at <tmp>/files/app.";
        QTest::newRow("tilde is the home folder")
            << "~/nowhere"
            << "The repository directory does not exist at " + QDir::homePath() + "/nowhere/app.";
    }
    void editorNeedsAProjectDirectoryAndAClone() {
        QFETCH(QString, projectDirectory);
        QFETCH(QString, expected);
        QTemporaryDir projects;
        QVERIFY(QDir(projects.path()).mkpath("files"));
        // Opening for writing creates an ordinary file at the place of the clone, so a check for
        // mere existence would wrongly accept it.
        QFile file(projects.filePath("files/app"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The temporary path is known only at run time, so it is filled into both texts here.
        // QFETCH made local copies, which leaves the table unchanged.
        projectDirectory.replace("<tmp>", projects.path());
        expected.replace("<tmp>", projects.path());

        ModelFixture fixture;
        const auto model = fixture.makeModel();
        model->setProjectDirectory(projectDirectory);
        QStringList progress;
        const std::optional<QString> result = QCoro::waitFor(model->openInEditor(
            PullRequestBuilder(app, 1), [&progress](QString text) { progress.append(text); }));
        QCOMPARE(result, std::optional<QString>(expected));
        // These failures are found before any work begins, so the caller must not have received a
        // progress text.
        QVERIFY(progress.isEmpty());
    }
};

QTEST_GUILESS_MAIN(MenuModelFiltersTest)
#include "tst_menu_model_filters.moc"
