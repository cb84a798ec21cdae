// Notification decisions: the permission set-up at start, the two switches, which pull
// requests count as new or newly unblocked, and their delivery.

#include "ModelFixture.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Post = FakePullRequestNotifier::Post;
using Auth = NotificationAuthorization;

// Allows the authorization to be used as a column type in the test tables.
Q_DECLARE_METATYPE(NotificationAuthorization)

namespace {

const QString app = QStringLiteral("acme/app");

// Provider and host must equal those that PullRequestBuilder gives its pull requests, because the
// tests compare whole ids and not just numbers.
PullRequestID idOf(qint64 number) {
    return PullRequestID{QStringLiteral("github"), QStringLiteral("github.com"), app, number};
}

/// Waits until the delivery task of the last refresh (if any) has ended.
bool deliveryEnded(const PullRequestMenuModel& model) {
    if (!model.notificationDeliveryTask())
        return true;
    // Copies the handle, so the wait follows this one delivery even if a refresh gives the model
    // another in the meantime. Waiting runs the event loop, and after ten seconds the result is
    // false instead of a hang.
    const ModelTask delivery = *model.notificationDeliveryTask();
    return QTest::qWaitFor([&] { return delivery.hasEnded(); }, 10000);
}

// Ends together with the refresh itself. The posts run in a separate delivery task, so the caller
// still has to wait for deliveryEnded() before looking at them.
QCoro::Task<void> refreshAndDeliver(PullRequestMenuModel* model) {
    co_await model->refresh();
}

} // namespace

class MenuModelNotificationsTest : public QObject {
    Q_OBJECT

private:
    /// A model with both switches on, the permission granted and one repository selected.
    static std::unique_ptr<PullRequestMenuModel> switchedOn(ModelFixture& fixture) {
        fixture.selectRepositories({app});
        fixture.defaults->setStoredValue("notifications.unblocked", true);
        fixture.defaults->setStoredValue("notifications.newPullRequests", true);
        fixture.notifier->setAuthorization(Auth::authorized);
        auto model = fixture.makeModel();
        // The start-up set-up must be over before a test refreshes. With both switches stored as
        // on and the permission granted, it leaves them on.
        ModelFixture::settle(*model);
        return model;
    }

    // Refreshes and then waits for the posts, so a test can inspect them directly afterwards. A
    // failed QVERIFY here leaves only this helper: the test is marked as failed but continues with
    // its next statement.
    static void refresh(PullRequestMenuModel& model) {
        QCoro::waitFor(refreshAndDeliver(&model));
        QVERIFY(deliveryEnded(model));
    }

private Q_SLOTS:
    void setUpAtStart_data() {
        // The stored switches are variants rather than booleans because a missing value and a
        // stored false lead to different behaviour at start.
        QTest::addColumn<QVariant>("storedUnblocked");
        QTest::addColumn<QVariant>("storedNew");
        QTest::addColumn<Auth>("authorization");
        QTest::addColumn<bool>("requestAnswer");
        QTest::addColumn<bool>("requestFails");
        QTest::addColumn<int>("authorizationCalls");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QVariant>("unblockedAfter"); // stored value afterwards
        QTest::addColumn<QVariant>("newAfter");

        const QVariant absent;
        // A missing "unblocked" value marks a first start. Only that switch is decided by the
        // prompt; the one for new pull requests stays unstored in all the first-start rows.
        QTest::newRow("first start, granted in the prompt")
            << absent << absent << Auth::notDetermined << true << false << 1 << 1 << QVariant(true)
            << absent;
        QTest::newRow("first start, refused in the prompt")
            << absent << absent << Auth::notDetermined << false << false << 1 << 1
            << QVariant(false) << absent;
        // The prepared answer is yes, but the failure takes precedence and the switch is stored as
        // off.
        QTest::newRow("first start, the request fails")
            << absent << absent << Auth::notDetermined << true << true << 1 << 1 << QVariant(false)
            << absent;
        QTest::newRow("first start, already authorized")
            << absent << absent << Auth::authorized << true << false << 1 << 0 << QVariant(true)
            << absent;
        // A stored false for "unblocked" is enough to count as set up, even though the other
        // switch has no value. With both off, not even the current authorization is looked up.
        QTest::newRow("set up before, both off: no question")
            << QVariant(false) << absent << Auth::notDetermined << true << false << 0 << 0
            << QVariant(false) << absent;
        // Once the permission is denied, both switches are stored as off and no new request is
        // made.
        QTest::newRow("switches on, permission withdrawn")
            << QVariant(true) << QVariant(true) << Auth::denied << true << false << 1 << 0
            << QVariant(false) << QVariant(false);
        // While the permission still holds, the set-up changes neither switch: the one that is off
        // is not turned on along with the other.
        QTest::newRow("only new on, still authorized")
            << QVariant(false) << QVariant(true) << Auth::authorized << true << false << 1 << 0
            << QVariant(false) << QVariant(true);
    }
    void setUpAtStart() {
        QFETCH(QVariant, storedUnblocked);
        QFETCH(QVariant, storedNew);
        QFETCH(Auth, authorization);
        QFETCH(bool, requestAnswer);
        QFETCH(bool, requestFails);
        QFETCH(int, authorizationCalls);
        QFETCH(int, requests);
        QFETCH(QVariant, unblockedAfter);
        QFETCH(QVariant, newAfter);

        ModelFixture fixture;
        // An invalid variant stands for "not stored", so nothing is written and the key stays
        // absent for the model to find.
        if (storedUnblocked.isValid())
            fixture.defaults->setStoredValue("notifications.unblocked", storedUnblocked);
        if (storedNew.isValid())
            fixture.defaults->setStoredValue("notifications.newPullRequests", storedNew);
        fixture.notifier->setAuthorization(authorization);
        fixture.notifier->setRequestAnswer(requestAnswer);
        if (requestFails)
            fixture.notifier->setRequestFailure(QStringLiteral("service gone"));

        const auto model = fixture.makeModel();
        // The set-up runs after the initializer, never inside it.
        QCOMPARE(fixture.notifier->authorizationCalls(), 0);
        QVERIFY(ModelFixture::settle(*model));

        QCOMPARE(fixture.notifier->authorizationCalls(), authorizationCalls);
        QCOMPARE(fixture.notifier->requestCalls(), requests);
        QCOMPARE(fixture.defaults->storedValue("notifications.unblocked"), unblockedAfter);
        QCOMPARE(fixture.defaults->storedValue("notifications.newPullRequests"), newAfter);
        // An absent value converts to false, so a switch that has not been stored is expected to
        // read as off.
        QCOMPARE(model->unblockedNotificationsEnabled(), unblockedAfter.toBool());
        QCOMPARE(model->newPullRequestNotificationsEnabled(), newAfter.toBool());
        // A request that fails during the set-up at start stays silent. The same failure after a
        // user toggles a switch is reported, as the switching test shows.
        QCOMPARE(model->settingsError(), std::nullopt);
    }

    void switching_data() {
        QTest::addColumn<bool>("unblocked");
        QTest::addColumn<bool>("onBefore");
        QTest::addColumn<Auth>("authorization");
        QTest::addColumn<bool>("requestAnswer");
        QTest::addColumn<bool>("requestFails");
        QTest::addColumn<bool>("onAfter");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<QString>("settingsError");

        // Both switches must follow the same rules, so each case is added once for either of them,
        // with the switch named in the row title.
        for (bool unblocked : {true, false}) {
            const char* which = unblocked ? "unblocked" : "new";
            QTest::addRow("%s: off, authorized", which)
                << unblocked << false << Auth::authorized << true << false << true << false << "";
            // A permission already denied leads to the alert that points to the system settings,
            // and the switch stays off. A refusal in the prompt has the same result.
            QTest::addRow("%s: off, denied", which)
                << unblocked << false << Auth::denied << true << false << false << true << "";
            QTest::addRow("%s: off, asked and granted", which)
                << unblocked << false << Auth::notDetermined << true << false << true << false
                << "";
            QTest::addRow("%s: off, asked and refused", which)
                << unblocked << false << Auth::notDetermined << false << false << false << true
                << "";
            // A request that fails is not a refusal: the error text is shown and the alert is not.
            QTest::addRow("%s: off, the request fails", which)
                << unblocked << false << Auth::notDetermined << true << true << false << false
                << "Notifications could not be enabled: service gone";
            // Switching off needs no permission, so it works even when the permission is denied,
            // and no alert follows.
            QTest::addRow("%s: on, switched off without asking", which)
                << unblocked << true << Auth::denied << true << false << false << false << "";
        }
    }
    void switching() {
        QFETCH(bool, unblocked);
        QFETCH(bool, onBefore);
        QFETCH(Auth, authorization);
        QFETCH(bool, requestAnswer);
        QFETCH(bool, requestFails);
        QFETCH(bool, onAfter);
        QFETCH(bool, alert);
        QFETCH(QString, settingsError);

        ModelFixture fixture;
        const QString key = unblocked ? "notifications.unblocked" : "notifications.newPullRequests";
        // Set up before with both off, so the start-up asks nothing.
        fixture.defaults->setStoredValue("notifications.unblocked", false);
        const auto model = fixture.makeModel();
        QVERIFY(ModelFixture::settle(*model));
        // The switch is turned on by a real toggle, which needs the permission granted for that
        // moment. The authorization under test is set only afterwards.
        if (onBefore) {
            fixture.notifier->setAuthorization(Auth::authorized);
            QCoro::waitFor(unblocked ? model->toggleUnblockedNotifications()
                                     : model->toggleNewPullRequestNotifications());
        }
        fixture.notifier->setAuthorization(authorization);
        fixture.notifier->setRequestAnswer(requestAnswer);
        if (requestFails)
            fixture.notifier->setRequestFailure(QStringLiteral("service gone"));
        // Taken after the preparing toggle, so that its authorization lookup is not counted
        // against the toggle under test.
        const int askedBefore = fixture.notifier->authorizationCalls();

        QCoro::waitFor(unblocked ? model->toggleUnblockedNotifications()
                                 : model->toggleNewPullRequestNotifications());

        const bool isOn = unblocked ? model->unblockedNotificationsEnabled()
                                    : model->newPullRequestNotificationsEnabled();
        QCOMPARE(isOn, onAfter);
        QCOMPARE(fixture.defaults->storedValue(key), QVariant(onAfter));
        QCOMPARE(model->notificationSettingsRequired(), alert);
        QCOMPARE(model->settingsError().value_or(QString()), settingsError);
        if (onBefore)
            QCOMPARE(fixture.notifier->authorizationCalls(), askedBefore);
    }

    // Nothing is stored, so this is a first start, and its authorization lookup is held open. A
    // toggle made meanwhile must wait, or the set-up and the toggle could overwrite each other's
    // switches.
    void switchingWaitsForTheStartUpSetUp() {
        ModelFixture fixture;
        fixture.notifier->setAuthorization(Auth::authorized);
        fixture.notifier->holdAuthorization(true);
        const auto model = fixture.makeModel();
        // Waits until the set-up has actually reached the held lookup. Toggling before that would
        // not test the overlap.
        QTRY_COMPARE(fixture.notifier->authorizationCalls(), 1);

        bool toggled = false;
        auto toggle =
            model->toggleNewPullRequestNotifications().then([&toggled] { toggled = true; });
        // Gives the toggle a chance to run on. It must still be waiting, without a lookup of its
        // own.
        QCoreApplication::processEvents();
        QVERIFY(!toggled);
        QCOMPARE(fixture.notifier->authorizationCalls(), 1);

        fixture.notifier->releaseAuthorization();
        QTRY_VERIFY(toggled);
        QVERIFY(model->unblockedNotificationsEnabled());
        QVERIFY(model->newPullRequestNotificationsEnabled());
        // One lookup belongs to the set-up, which turned on the unblocked switch, and the second
        // to the toggle, which then turned on the other.
        QCOMPARE(fixture.notifier->authorizationCalls(), 2);
    }

    // A pull request is new when it was created strictly after the time of the previous refresh
    // and was not in that refresh's list.
    void newPullRequestsAreThoseCreatedAfterTheLastRefresh() {
        ModelFixture fixture;
        const auto model = switchedOn(fixture);
        // The test clock is moved by hand, so this is also the exact time that the first refresh
        // must record in the baseline.
        const QDateTime first = fixture.clock->now();
        fixture.provider->setPullRequests(
            {PullRequestBuilder(app, 1).createdAt(first.addSecs(-60))});
        refresh(*model);
        // The first refresh after start only lays the baseline.
        QVERIFY(fixture.notifier->posts().isEmpty());
        QVERIFY(model->newPullRequestBaseline());
        QCOMPARE(model->newPullRequestBaseline()->refreshedAt, first);
        QCOMPARE(model->newPullRequestBaseline()->ids, QSet<PullRequestID>{idOf(1)});

        fixture.clock->advance(60s);
        fixture.provider->setPullRequests({
            PullRequestBuilder(app, 1).createdAt(first.addSecs(-60)),
            PullRequestBuilder(app, 2).createdAt(first.addSecs(30)),
            PullRequestBuilder(app, 3).createdAt(first),        // at the baseline time: not new
            PullRequestBuilder(app, 4).createdAt(std::nullopt), // no creation time: never new
            PullRequestBuilder(app, 5).createdAt(first.addSecs(-5)), // older than the baseline
            PullRequestBuilder(app, 6).createdAt(first.addSecs(1)),
        });
        refresh(*model);
        // Of the six, only number 2, created 30 seconds after the baseline, and number 6, one
        // second after it, qualify. They are posted in the order of the list.
        QCOMPARE(fixture.notifier->posts(), (QList<Post>{{"new", idOf(2)}, {"new", idOf(6)}}));
    }

    void aPullRequestAlreadyShownIsNotNew() {
        ModelFixture fixture;
        const auto model = switchedOn(fixture);
        const QDateTime later = fixture.clock->now().addSecs(3600);
        // Created "after" the refresh time (clocks differ), but already in the list.
        fixture.provider->setPullRequests({PullRequestBuilder(app, 1).createdAt(later)});
        refresh(*model);
        // By time alone, number 1 would be new at the second refresh, as it was created an hour
        // after the baseline. Its id in the baseline keeps it from being announced.
        fixture.clock->advance(60s);
        refresh(*model);
        QVERIFY(fixture.notifier->posts().isEmpty());
    }

    void aChangedScopeAnnouncesNothing_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("status filter") << "status";
        QTest::newRow("checks filter") << "checks";
        QTest::newRow("review filter") << "review";
        QTest::newRow("mergeability filter") << "mergeability";
        QTest::newRow("account") << "account";
    }
    // The baseline belongs to the filters and the account it was taken with. After a change of
    // either, pull requests may appear that are merely newly visible, so the next refresh replaces
    // the baseline and announces nothing.
    void aChangedScopeAnnouncesNothing() {
        QFETCH(QString, change);
        ModelFixture fixture;
        const auto model = switchedOn(fixture);
        const QDateTime start = fixture.clock->now();
        fixture.provider->setPullRequests({PullRequestBuilder(app, 1)});
        refresh(*model);

        // A filter changes at once, without a refresh. The account in the last case is noticed
        // only when the next refresh asks for it.
        if (change == "status")
            model->toggleStatus(StatusFilter::draft);
        else if (change == "checks")
            model->toggleChecks(ChecksFilter::fail);
        else if (change == "review")
            model->toggleReviewFilter(ReviewFilter::none);
        else if (change == "mergeability")
            model->toggleMergeability(MergeabilityFilter::conflicting);
        else
            fixture.provider->setAuthenticationStatus(
                AuthenticationStatus::authenticated(QStringLiteral("hubot")));

        // Number 2 was created 30 seconds after the first baseline and would be announced at this
        // refresh, 60 seconds after it, if the scope had stayed the same.
        fixture.clock->advance(60s);
        fixture.provider->setPullRequests(
            {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2).createdAt(start.addSecs(30))});
        refresh(*model);
        QVERIFY(fixture.notifier->posts().isEmpty());
        // The baseline now holds the new scope, so the next refresh can announce again.
        fixture.clock->advance(60s);
        fixture.provider->setPullRequests(
            {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2).createdAt(start.addSecs(30)),
             PullRequestBuilder(app, 3).createdAt(start.addSecs(90))});
        refresh(*model);
        // The second baseline was taken at 60 seconds and contains number 2. Number 3, created at
        // 90 seconds, is therefore the only new one.
        QCOMPARE(fixture.notifier->posts(), (QList<Post>{{"new", idOf(3)}}));
    }

    // A pull request is announced as unblocked when its earlier record was blocked and its present
    // one is not. Here the earlier records come from the snapshot, so even the first refresh after
    // start can announce something.
    void unblockedPullRequestsAreAnnouncedAfterData() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.defaults->setStoredValue("notifications.unblocked", true);
        fixture.notifier->setAuthorization(Auth::authorized);
        const QDateTime t = PullRequestBuilder::baseTime();
        // Blocked before: conflicting, changes requested, failing checks; a duplicate whose
        // newer record decides; one that was only pending; one that is new.
        fixture.writeSnapshot(ModelFixture::snapshotOf(
            {
                PullRequestBuilder(app, 1).mergeability(PullRequestMergeability::conflicting),
                PullRequestBuilder(app, 2).checks(2, 3, 1),
                PullRequestBuilder(app, 3)
                    .mergeability(PullRequestMergeability::mergeable)
                    .updatedAt(t.addSecs(10)),
                PullRequestBuilder(app, 4).checks(1, 3, 0),
            },
            {app}));
        const auto model = fixture.makeModel();
        QVERIFY(ModelFixture::settle(*model));
        // Without a restored snapshot there would be nothing to compare with, and the refresh
        // below would stay silent for the wrong reason.
        QVERIFY(model->hasSnapshot());

        // Number 1 loses its conflict and number 2 its failing check. Number 4 goes from checks(1,
        // 3, 0) to checks(3, 3, 0), but unfinished checks were not a block, and number 5 has no
        // earlier record. Number 1 is returned twice, at 100 and at 50 seconds, and must still be
        // announced just once.
        fixture.provider->setPullRequests({
            PullRequestBuilder(app, 1).updatedAt(t.addSecs(100)),
            PullRequestBuilder(app, 2).checks(3, 3, 0).updatedAt(t.addSecs(100)),
            PullRequestBuilder(app, 3).updatedAt(t.addSecs(100)),
            PullRequestBuilder(app, 4).checks(3, 3, 0).updatedAt(t.addSecs(100)),
            PullRequestBuilder(app, 5),
            PullRequestBuilder(app, 1).updatedAt(t.addSecs(50)),
        });
        refresh(*model);
        QCOMPARE(fixture.notifier->posts(),
                 (QList<Post>{{"unblocked", idOf(1)}, {"unblocked", idOf(2)}}));
    }

    void theNewerOfTwoPreviousRecordsDecidesBlocked_data() {
        QTest::addColumn<bool>("newerIsBlocked");
        QTest::addColumn<bool>("announced");
        QTest::newRow("newer record blocked") << true << true;
        QTest::newRow("newer record not blocked") << false << false;
    }
    // When the earlier list holds two records of one pull request, the one with the later update
    // time tells whether it was blocked. If the record from t + 5 has the conflict, the clean
    // record from t + 10 is an unblocking; if only the one from t had it, there is nothing to
    // announce.
    void theNewerOfTwoPreviousRecordsDecidesBlocked() {
        QFETCH(bool, newerIsBlocked);
        QFETCH(bool, announced);
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.defaults->setStoredValue("notifications.unblocked", true);
        fixture.notifier->setAuthorization(Auth::authorized);
        const QDateTime t = PullRequestBuilder::baseTime();
        const auto conflicting = PullRequestMergeability::conflicting;
        const auto pending = PullRequestMergeability::unknown;
        const auto model = fixture.makeModel();
        QVERIFY(ModelFixture::settle(*model));

        // The previous list comes from a first refresh that returned the record twice.
        fixture.provider->setPullRequests({
            PullRequestBuilder(app, 1)
                .mergeability(newerIsBlocked ? pending : conflicting)
                .updatedAt(t),
            PullRequestBuilder(app, 1)
                .mergeability(newerIsBlocked ? conflicting : pending)
                .updatedAt(t.addSecs(5)),
        });
        refresh(*model);
        // The present record has no conflict in either case, so the result depends on the earlier
        // pair alone.
        fixture.provider->setPullRequests({PullRequestBuilder(app, 1).updatedAt(t.addSecs(10))});
        refresh(*model);
        QCOMPARE(fixture.notifier->posts().size(), announced ? 1 : 0);
    }

    void postingFailuresAreReported_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("unblocked") << "unblocked"
                                   << "An unblocked notification could not be delivered: bus down";
        QTest::newRow("new") << "new"
                             << "A new pull request notification could not be delivered: bus down";
        // Each failure overwrites the last; the new ones are posted after the unblocked ones.
        QTest::newRow("both") << "both"
                              << "A new pull request notification could not be delivered: bus down";
    }
    // A failed post must not end the delivery: the remaining ones are still tried, and the last
    // failure is what the settings show.
    void postingFailuresAreReported() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        ModelFixture fixture;
        const auto model = switchedOn(fixture);
        for (const QString& failing : {QStringLiteral("unblocked"), QStringLiteral("new")}) {
            if (kind == failing || kind == "both")
                fixture.notifier->setPostFailure(failing, QStringLiteral("bus down"));
        }
        const QDateTime start = fixture.clock->now();
        fixture.provider->setPullRequests(
            {PullRequestBuilder(app, 1).mergeability(PullRequestMergeability::conflicting),
             PullRequestBuilder(app, 2).mergeability(PullRequestMergeability::conflicting)});
        // This refresh supplies the blocked records and the baseline. It attempts no post, so all
        // the attempts counted at the end come from the second refresh.
        refresh(*model);
        fixture.clock->advance(60s);
        fixture.provider->setPullRequests({PullRequestBuilder(app, 1), PullRequestBuilder(app, 2),
                                           PullRequestBuilder(app, 3).createdAt(start.addSecs(1)),
                                           PullRequestBuilder(app, 4).createdAt(start.addSecs(2))});
        refresh(*model);
        QCOMPARE(model->settingsError().value_or(QString()), message);
        // Every pull request was still tried: two unblocked and two new.
        QCOMPARE(fixture.notifier->attempts(), 4);
    }

    // The delivery is ordered by kind first and only then by the list, so number 2 goes out before
    // number 3 although it stands last.
    void unblockedArePostedBeforeNew() {
        ModelFixture fixture;
        const auto model = switchedOn(fixture);
        const QDateTime start = fixture.clock->now();
        fixture.provider->setPullRequests(
            {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2).checks(1, 2, 1)});
        refresh(*model);
        fixture.clock->advance(60s);
        // The new one comes first in the list; the unblocked one is still announced first.
        fixture.provider->setPullRequests({PullRequestBuilder(app, 3).createdAt(start.addSecs(1)),
                                           PullRequestBuilder(app, 1),
                                           PullRequestBuilder(app, 2).checks(2, 2, 0)});
        refresh(*model);
        QCOMPARE(fixture.notifier->posts(),
                 (QList<Post>{{"unblocked", idOf(2)}, {"new", idOf(3)}}));
    }

    void aSupersededDeliveryStopsBeforeItsNextPost_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("unblocked") << "unblocked";
        QTest::newRow("new") << "new";
    }
    // Two posts are due, but a second refresh completes during the first one. The delivery has to
    // notice that it was replaced and leave out the second post.
    void aSupersededDeliveryStopsBeforeItsNextPost() {
        QFETCH(QString, kind);
        ModelFixture fixture;
        const auto model = switchedOn(fixture);
        const QDateTime start = fixture.clock->now();
        const auto blocked = PullRequestMergeability::conflicting;
        fixture.provider->setPullRequests({PullRequestBuilder(app, 1).mergeability(blocked),
                                           PullRequestBuilder(app, 2).mergeability(blocked)});
        refresh(*model);
        fixture.clock->advance(60s);
        // In the other case numbers 1 and 2 stay blocked, so that the two posts due are both of
        // the kind being tested.
        if (kind == "unblocked")
            fixture.provider->setPullRequests(
                {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2)});
        else
            fixture.provider->setPullRequests(
                {PullRequestBuilder(app, 1).mergeability(blocked),
                 PullRequestBuilder(app, 2).mergeability(blocked),
                 PullRequestBuilder(app, 3).createdAt(start.addSecs(1)),
                 PullRequestBuilder(app, 4).createdAt(start.addSecs(2))});

        // A refresh that finishes while the first post is out replaces the delivery; it finds
        // nothing more to announce.
        bool refreshedMeanwhile = false;
        connect(fixture.notifier.get(), &FakePullRequestNotifier::posted, model.get(),
                [&refreshedMeanwhile, &model] {
                    // The second refresh must happen just once. Without the flag, any further post
                    // would start yet another one.
                    if (refreshedMeanwhile)
                        return;
                    refreshedMeanwhile = true;
                    QCoro::Task<void> again = model->refresh();
                    // The refresh has to be complete when this handler returns, as otherwise the
                    // delivery could go on to its next post before being replaced. It also means
                    // that the local task is not dropped halfway.
                    QVERIFY(again.isReady());
                });
        refresh(*model);
        QVERIFY(refreshedMeanwhile);
        // Looks at the delivery that the model holds now, which may be the replacement rather than
        // the one the helper waited for.
        QVERIFY(deliveryEnded(*model));
        QCOMPARE(fixture.notifier->posts().size(), 1);
        QCOMPARE(fixture.notifier->posts().at(0).kind, kind);
    }

    // The baseline has to follow each refresh even while nothing may be posted. Otherwise,
    // switching notifications on later would announce pull requests that have long been in the
    // list.
    void withBothSwitchesOffTheBaselineStillMoves() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.defaults->setStoredValue("notifications.unblocked", false);
        const auto model = fixture.makeModel();
        QVERIFY(ModelFixture::settle(*model));
        const QDateTime start = fixture.clock->now();
        fixture.provider->setPullRequests({PullRequestBuilder(app, 1)});
        refresh(*model);
        QVERIFY(!model->notificationDeliveryTask()); // no data before and nothing new

        fixture.clock->advance(60s);
        // Created after the first refresh, so it counts only the change made by the second one.
        QSignalSpy baselineChanged(model.get(),
                                   &PullRequestMenuModel::newPullRequestBaselineChanged);
        fixture.provider->setPullRequests(
            {PullRequestBuilder(app, 1), PullRequestBuilder(app, 2).createdAt(start.addSecs(1))});
        refresh(*model);
        QCOMPARE(baselineChanged.count(), 1);
        QCOMPARE(model->newPullRequestBaseline()->ids, (QSet<PullRequestID>{idOf(1), idOf(2)}));
        // Now there is earlier data to compare, so a delivery is started. It ends without a post
        // because the switches are off.
        QVERIFY(model->notificationDeliveryTask());
        QVERIFY(model->notificationDeliveryTask()->hasEnded());
        QVERIFY(fixture.notifier->posts().isEmpty());
    }

    // A refresh replaces a running delivery only if it starts one of its own. A waiting delivery
    // would otherwise be cancelled by a refresh with nothing to say, and its posts would be lost.
    void aDeliveryIsReplacedOnlyByARefreshWithWork() {
        ModelFixture fixture;
        fixture.selectRepositories({app});
        fixture.defaults->setStoredValue("notifications.unblocked", true);
        fixture.notifier->setAuthorization(Auth::authorized);
        // The start-up set-up stays pending, so every delivery waits for it.
        fixture.notifier->holdAuthorization(true);
        // The blocked record in the snapshot is what gives the first refresh something to
        // announce.
        fixture.writeSnapshot(ModelFixture::snapshotOf(
            {PullRequestBuilder(app, 1).mergeability(PullRequestMergeability::conflicting)},
            {app}));
        const auto model = fixture.makeModel();
        QTRY_COMPARE(fixture.notifier->authorizationCalls(), 1);

        fixture.provider->setPullRequests({PullRequestBuilder(app, 1)});
        // Calls the model directly. The helper refresh() would also wait for the delivery, which
        // cannot end while the authorization is held, and would fail after ten seconds.
        QCoro::waitFor(model->refresh());
        QVERIFY(model->notificationDeliveryTask());
        // A copy of the handle, kept to recognise this delivery later and to see whether it gets
        // cancelled.
        const ModelTask first = *model->notificationDeliveryTask();

        // No data any more and nothing new: the waiting delivery is left alone.
        model->setReviewerFilter(ReviewerFilter::any);
        QTRY_VERIFY(model->refreshTask()->hasEnded());
        QCOMPARE(model->state(), PullRequestMenuModel::State::loaded());
        QCOMPARE(*model->notificationDeliveryTask(), first);
        QVERIFY(!first.isCancelled());

        // Data again: the next refresh has work and replaces it.
        QCoro::waitFor(model->refresh());
        // Cancelling the old delivery and storing a different one must both happen. If the old one
        // merely lost its place in the model, it would still post once the authorization is
        // released.
        QVERIFY(first.isCancelled());
        QVERIFY(!(*model->notificationDeliveryTask() == first));

        fixture.notifier->releaseAuthorization();
        QVERIFY(deliveryEnded(*model));
        // The cancelled delivery was waiting for the set-up too, and it must end after the release
        // rather than remain suspended.
        QTRY_VERIFY(first.hasEnded());
        // The replaced delivery posted nothing; the new one compared like with like.
        QVERIFY(fixture.notifier->posts().isEmpty());
    }

    // Only a refresh that succeeds may move the baseline. If a failed one did, pull requests
    // created before it would be older than the new baseline and would not be announced later.
    void aFailedRefreshLeavesTheBaseline() {
        ModelFixture fixture;
        const auto model = switchedOn(fixture);
        fixture.provider->setPullRequests({PullRequestBuilder(app, 1)});
        refresh(*model);
        const QDateTime laid = model->newPullRequestBaseline()->refreshedAt;
        // Moves the clock on, since a baseline rewritten at the same time could not be told from
        // an untouched one.
        fixture.clock->advance(60s);
        fixture.provider->setSearchFailure("down");
        refresh(*model);
        // Covers the second way to fail: the sign-in check reports no account, in addition to the
        // search failure tried above.
        fixture.provider->setAuthenticationStatus(
            AuthenticationStatus::notAuthenticated("signed out"));
        refresh(*model);
        QCOMPARE(model->newPullRequestBaseline()->refreshedAt, laid);
    }
};

QTEST_GUILESS_MAIN(MenuModelNotificationsTest)
#include "tst_menu_model_notifications.moc"
