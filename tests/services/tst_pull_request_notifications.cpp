/*
 * Checks the way from a pull request to a desktop notification, and from a click on it back to an
 * opened web page. Some tests give the notifier a fake center whose answers they set; others run
 * it on the D-Bus center against a fake notification server that records what arrives. A click
 * travels the other way: server, center, shared delegate, external navigation, fake opener. The
 * fixture is rebuilt around each test because the delegate and the navigation services are shared
 * by the whole process. Tests that need a server on the bus must start it themselves.
 */
#include "SampleSnapshots.h"
#include "TaskOutcome.h"

#include "brindlecot/services/ExternalNavigation.h"
#include "brindlecot/services/NotificationPresentationDelegate.h"
#include "brindlecot/services/SystemPullRequestNotifier.h"
#include "platform/DBusNotificationCenter.h"
#include "platform/NotificationCenterError.h"

#include "support/platform/FakeNotificationCenter.h"
#include "support/platform/FakeNotificationServer.h"
#include "support/platform/FakeUrlOpener.h"
#include "support/platform/FakeWindowService.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// The sample builder is given no address, so the pull request is built a second time from the
// sample's fields with the wanted URL put in. The default time is in whole seconds and comes back
// in notification identifiers as "1766000000.0".
PullRequest pullRequestAt(const QString& url,
                          const QDateTime& updatedAt = sampleTime(1'766'000'000),
                          const QString& title = QStringLiteral("Teach the widget to fly")) {
    const PullRequest base =
        samplePullRequest(12, QStringLiteral("octo/widgets"), title, updatedAt);
    return PullRequest(base.id(), base.title(), QUrl(url), base.author(), base.updatedAt(),
                       base.createdAt(), base.state(), base.isDraft(), false, base.mergeability(),
                       base.head(), base.base(), base.reviewState(), base.reviews(), base.checks(),
                       base.reviewActivity(), base.requiredApprovingReviewCount());
}

// Runs the event loop until the task ends, so that replies and queued work can arrive while the
// test waits. After 30 seconds it merely warns and still returns the outcome, so `done` is what
// tells a finished task from one that ran out of time. Comparing `value` with a std::optional
// makes a missing result fail the comparison instead of being dereferenced.
template <typename T> std::shared_ptr<TaskOutcome<T>> finish(QCoro::Task<T> task) {
    auto outcome = startTask(std::move(task));
    if (!QTest::qWaitFor([&] { return outcome->done; }, 30'000))
        qWarning("the task did not end in time");
    return outcome;
}

} // namespace

class PullRequestNotificationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void requestForEachKind_data();
    void requestForEachKind();
    void secondsAreTheShortestDecimalWithAFraction_data();
    void secondsAreTheShortestDecimalWithAFraction();
    void authorizationFollowsTheCenter_data();
    void authorizationFollowsTheCenter();
    void permissionAsksForAlertsAndSoundsAndPassesFailuresOn();

    void postsTheExactNotifyCall();
    void sameEventReplacesItsNotification();
    void withoutServiceOnTheBusNothingIsAuthorizedOrPosted();
    void clickOpensOnlyWebAddresses();

    void delegateResponses_data();
    void delegateResponses();
    void delegateShowsNotificationsWhileActive();

private:
    // Built for each test but absent from the bus until its start() is called.
    std::unique_ptr<FakeNotificationServer> m_server;
    std::shared_ptr<DBusNotificationCenter> m_center;
    // Shared with ExternalNavigation, so a test can read here which addresses the code under test
    // has opened.
    std::shared_ptr<FakeUrlOpener> m_opener;
    std::shared_ptr<FakeWindowService> m_windows;
};

// Qt Test runs this before each test function and again before each data row, so recorded calls,
// opened addresses and windows don't carry over from one row to the next.
void PullRequestNotificationsTest::init() {
    m_server = std::make_unique<FakeNotificationServer>();
    m_center = std::make_shared<DBusNotificationCenter>();
    m_opener = std::make_shared<FakeUrlOpener>();
    m_windows = std::make_shared<FakeWindowService>();
    ExternalNavigation::setServices(m_opener, m_windows);
}

// The delegate is one shared object that outlives the fixture, so it is detached before the center
// is released. The static navigation services are cleared last, which keeps them from holding this
// test's fakes.
void PullRequestNotificationsTest::cleanup() {
    m_center->setDelegate(nullptr);
    m_center.reset();
    m_server.reset();
    ExternalNavigation::setServices(nullptr, nullptr);
}

void PullRequestNotificationsTest::requestForEachKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("unblocked") << "unblocked"
                               << "Pull request unblocked";
    QTest::newRow("new") << "new"
                         << "New pull request";
}

void PullRequestNotificationsTest::requestForEachKind() {
    QFETCH(QString, kind);
    QFETCH(QString, subtitle);

    const PullRequest pullRequest =
        pullRequestAt(QStringLiteral("https://github.com/octo/widgets/pull/12"));
    const NotificationRequest request =
        SystemPullRequestNotifier::request(pullRequest, kind, subtitle);
    // The identifier joins the kind, the pull request's identity and its update time. The kind
    // keeps "new" and "unblocked" apart for one pull request, and the time makes a later update a
    // separate event.
    QCOMPARE(request.identifier,
             kind + QStringLiteral("-github|github.com|octo/widgets|12-1766000000.0"));
    QCOMPARE(request.title, QStringLiteral("Teach the widget to fly"));
    QCOMPARE(request.subtitle, subtitle);
    // The wording sits in the subtitle. The D-Bus test below shows that same text arriving as the
    // body of the bus call.
    QVERIFY(request.body.isEmpty());
    QCOMPARE(request.threadIdentifier, QStringLiteral("brindlecot.pull-requests"));
    QCOMPARE(request.userInfo,
             (QVariantMap{{QStringLiteral("pullRequestURL"),
                           QStringLiteral("https://github.com/octo/widgets/pull/12")}}));
    QVERIFY(request.playsDefaultSound);
    // Building the request twice must give equal results: replacing an earlier notification works
    // only if the identifier depends on nothing but the input.
    QCOMPARE(SystemPullRequestNotifier::request(pullRequest, kind, subtitle), request);
}

// A whole second keeps its ".0", and other values carry no trailing zeros: 250 ms past the second
// gives ".25", not ".250". Since this text is part of the identifier, a change of format would
// make an old event look new.
void PullRequestNotificationsTest::secondsAreTheShortestDecimalWithAFraction_data() {
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole second") << qint64(1'766'000'000'000) << "1766000000.0";
    QTest::newRow("quarter") << qint64(1'766'000'000'250) << "1766000000.25";
    QTest::newRow("tenth") << qint64(1'766'000'000'100) << "1766000000.1";
    QTest::newRow("one millisecond") << qint64(1'766'000'000'001) << "1766000000.001";
    QTest::newRow("the epoch") << qint64(0) << "0.0";
    // Guards against splitting seconds and milliseconds by rounding down, which would turn -1500
    // ms into -2 seconds and 500 ms instead of -1.5.
    QTest::newRow("before the epoch") << qint64(-1'500) << "-1.5";
}

void PullRequestNotificationsTest::secondsAreTheShortestDecimalWithAFraction() {
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    const QString written = SystemPullRequestNotifier::secondsText(
        QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC));
    QCOMPARE(written, text);
    // Reading the text back must give the same double, so the short form may not drop precision.
    QCOMPARE(written.toDouble(), double(milliseconds) / 1000.0);
}

void PullRequestNotificationsTest::authorizationFollowsTheCenter_data() {
    QTest::addColumn<NotificationCenter::AuthorizationStatus>("status");
    QTest::addColumn<NotificationAuthorization>("authorization");
    using Status = NotificationCenter::AuthorizationStatus;
    QTest::newRow("not determined")
        << Status::notDetermined << NotificationAuthorization::notDetermined;
    QTest::newRow("denied") << Status::denied << NotificationAuthorization::denied;
    QTest::newRow("authorized") << Status::authorized << NotificationAuthorization::authorized;
    // Provisional and ephemeral permission both let notifications through, so the notifier reports
    // them as plainly authorized.
    QTest::newRow("provisional") << Status::provisional << NotificationAuthorization::authorized;
    QTest::newRow("ephemeral") << Status::ephemeral << NotificationAuthorization::authorized;
}

void PullRequestNotificationsTest::authorizationFollowsTheCenter() {
    QFETCH(NotificationCenter::AuthorizationStatus, status);
    QFETCH(NotificationAuthorization, authorization);
    const auto center = std::make_shared<FakeNotificationCenter>();
    center->setAuthorizationStatus(status);
    SystemPullRequestNotifier notifier(center);
    const auto outcome = finish(notifier.authorization());
    QVERIFY(outcome->done && !outcome->error);
    QCOMPARE(*outcome->value, authorization);
}

void PullRequestNotificationsTest::permissionAsksForAlertsAndSoundsAndPassesFailuresOn() {
    const auto center = std::make_shared<FakeNotificationCenter>();
    SystemPullRequestNotifier notifier(center);
    // A refusal by the user is an ordinary answer, the value false. An error is kept for a request
    // that itself failed, as in the next step.
    center->setGrantsAuthorization(false);
    auto granted = finish(notifier.requestAuthorization());
    QCOMPARE(granted->value, std::optional(false));
    QCOMPARE(center->authorizationRequests(), QList<NotificationCenter::AuthorizationOptions>{
                                                  NotificationCenter::AuthorizationOption::alert |
                                                  NotificationCenter::AuthorizationOption::sound});

    center->setAuthorizationFailure(QStringLiteral("The desktop refused."));
    granted = finish(notifier.requestAuthorization());
    QCOMPARE(granted->errorAs<NotificationCenterError>().value().message(),
             QStringLiteral("The desktop refused."));

    // A failure while posting must reach the caller with its message unchanged, and the center
    // must hold no notification afterwards.
    center->setAddFailure(QStringLiteral("No room."));
    const auto posted = finish(
        notifier.notifyNewPullRequest(pullRequestAt(QStringLiteral("https://github.com/x"))));
    QCOMPARE(posted->errorAs<NotificationCenterError>().value().message(),
             QStringLiteral("No room."));
    QVERIFY(center->posted().isEmpty());
}

void PullRequestNotificationsTest::postsTheExactNotifyCall() {
    QVERIFY(m_server->start());
    SystemPullRequestNotifier notifier(m_center);
    QCOMPARE(finish(notifier.authorization())->value,
             std::optional(NotificationAuthorization::authorized));
    QCOMPARE(finish(notifier.requestAuthorization())->value, std::optional(true));

    const auto outcome = finish(notifier.notifyUnblocked(
        pullRequestAt(QStringLiteral("https://github.com/octo/widgets/pull/12"))));
    QVERIFY2(outcome->done && !outcome->error, qPrintable(outcome->errorText()));
    QCOMPARE(m_server->calls().size(), 1);
    const FakeNotificationServer::NotifyCall call = m_server->calls().first();
    QCOMPARE(call.appName, QStringLiteral("Brindlecot"));
    // In the notification protocol a replaced id of 0 asks for a new notification.
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.summary, QStringLiteral("Teach the widget to fly"));
    QCOMPARE(call.body, QStringLiteral("Pull request unblocked"));
    // Actions are a flat list of key and label pairs, so two entries mean one action. The key
    // "default" is the one a server invokes when the notification itself is clicked.
    QVERIFY2(call.actions.size() == 2 && call.actions.first() == QLatin1String("default"),
             qPrintable(call.actions.join(',')));
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("app.brindlecot.Brindlecot"));
    QVERIFY(call.hints.contains(QStringLiteral("sound-name")));
    // -1 leaves the time on screen to the server.
    QCOMPARE(call.expireTimeout, -1);

    QVERIFY(!finish(notifier.notifyNewPullRequest(
                        pullRequestAt(QStringLiteral("https://github.com/octo/widgets/pull/12"))))
                 ->error);
    QCOMPARE(m_server->calls().size(), 2);
    QCOMPARE(m_server->calls().last().body, QStringLiteral("New pull request"));
    // Same pull request and same time, but another kind and so another identifier: it must not
    // take the place of the first notification.
    QCOMPARE(m_server->calls().last().replacesId, 0u);
}

void PullRequestNotificationsTest::sameEventReplacesItsNotification() {
    QVERIFY(m_server->start());
    SystemPullRequestNotifier notifier(m_center);
    const PullRequest pullRequest =
        pullRequestAt(QStringLiteral("https://github.com/octo/widgets/pull/12"));

    QVERIFY(!finish(notifier.notifyUnblocked(pullRequest))->error);
    QVERIFY(!finish(notifier.notifyUnblocked(pullRequest))->error);
    // A later update is another event: a notification of its own.
    const PullRequest updated =
        pullRequestAt(pullRequest.url().toString(), pullRequest.updatedAt().addMSecs(500));
    // The time is 500 ms later, so the identifier ends in "1766000000.5" instead of "1766000000.0"
    // and matches nothing posted before.
    QVERIFY(!finish(notifier.notifyUnblocked(updated))->error);

    const QList<FakeNotificationServer::NotifyCall> calls = m_server->calls();
    QCOMPARE(calls.size(), 3);
    // The center has to remember the id the server gave to the first post and send it with the
    // second; the server then keeps that id.
    QCOMPARE(calls[1].replacesId, calls[0].id);
    QCOMPARE(calls[1].id, calls[0].id);
    QCOMPARE(calls[2].replacesId, 0u);
    QVERIFY(calls[2].id != calls[0].id);
}

// The server is deliberately not started. Both permission calls answer with a plain value, denied
// and false, while posting ends in an error.
void PullRequestNotificationsTest::withoutServiceOnTheBusNothingIsAuthorizedOrPosted() {
    SystemPullRequestNotifier notifier(m_center);
    QCOMPARE(finish(notifier.authorization())->value,
             std::optional(NotificationAuthorization::denied));
    QCOMPARE(finish(notifier.requestAuthorization())->value, std::optional(false));
    const auto posted =
        finish(notifier.notifyUnblocked(pullRequestAt(QStringLiteral("https://github.com/x"))));
    QVERIFY(posted->done);
    QVERIFY(posted->errorAs<NotificationCenterError>());
}

void PullRequestNotificationsTest::clickOpensOnlyWebAddresses() {
    QVERIFY(m_server->start());
    m_center->setDelegate(&NotificationPresentationDelegate::shared());
    SystemPullRequestNotifier notifier(m_center);
    const QStringList urls{QStringLiteral("file:///etc/passwd"),
                           QStringLiteral("mailto:someone@example.invalid"),
                           QStringLiteral("https://github.com/octo/widgets/pull/12")};
    for (int i = 0; i < urls.size(); ++i) {
        // Each pull request gets its own second, so the three identifiers differ and no post
        // replaces another. The checks below need three separate ids.
        const PullRequest pullRequest = pullRequestAt(urls[i], sampleTime(1'766'000'000 + i));
        QVERIFY(!finish(notifier.notifyNewPullRequest(pullRequest))->error);
    }
    const QList<FakeNotificationServer::NotifyCall> calls = m_server->calls();
    QCOMPARE(calls.size(), 3);
    // Opening a page puts the key window away, so there must be one for the last check to see.
    const WindowHandle window = m_windows->addWindow();
    m_windows->setKeyWindow(window);

    // Each click's opening is queued in order, so once the web address has opened the other
    // two have had their turn.
    m_server->invokeAction(calls[2].id, QStringLiteral("dismiss"));
    m_server->invokeAction(calls[0].id, QStringLiteral("default"));
    m_server->invokeAction(calls[1].id, QStringLiteral("default"));
    m_server->invokeAction(calls[2].id, QStringLiteral("default"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_opener->opened().isEmpty(), 30'000);
    // A single entry shows that the file and mail addresses were refused and that "dismiss" on the
    // web address did not count as a click; otherwise the list would be longer.
    QCOMPARE(m_opener->opened(), QList<QUrl>{QUrl(urls[2])});
    QCOMPARE(m_windows->orderedOut(), QList<WindowHandle>{window});
}

// An empty "opened" column means that nothing may be opened for that row.
void PullRequestNotificationsTest::delegateResponses_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("opened");

    const QString web = QStringLiteral("https://github.com/octo/widgets/pull/12");
    const QString defaultAction = NotificationResponse::defaultActionIdentifier();
    QTest::newRow("click on https") << defaultAction << QVariant(web) << web;
    QTest::newRow("click on http")
        << defaultAction << QVariant(QStringLiteral("http://ghe.local/o/r/pull/1"))
        << "http://ghe.local/o/r/pull/1";
    // The expected address has a lower-case scheme, so the check on the scheme must not depend on
    // case.
    QTest::newRow("scheme in capitals")
        << defaultAction << QVariant(QStringLiteral("HTTPS://github.com/o/r/pull/2"))
        << "https://github.com/o/r/pull/2";
    QTest::newRow("another action") << "dismiss" << QVariant(web) << "";
    QTest::newRow("file address") << defaultAction << QVariant(QStringLiteral("file:///etc/passwd"))
                                  << "";
    QTest::newRow("mail address") << defaultAction
                                  << QVariant(QStringLiteral("mailto:a@example.invalid")) << "";
    QTest::newRow("no scheme") << defaultAction << QVariant(QStringLiteral("github.com/o/r/pull/3"))
                               << "";
    QTest::newRow("not an address")
        << defaultAction << QVariant(QStringLiteral("https://exa mple.com/%zz")) << "";
    // The same address that opens as text is refused when stored as a QUrl: the stored value must
    // be a string.
    QTest::newRow("not text") << defaultAction << QVariant(QUrl(web)) << "";
    QTest::newRow("missing") << defaultAction << QVariant() << "";
}

void PullRequestNotificationsTest::delegateResponses() {
    QFETCH(QString, action);
    QFETCH(QVariant, stored);
    QFETCH(QString, opened);

    NotificationResponse response;
    response.actionIdentifier = action;
    // The row with an invalid QVariant leaves the key out altogether, which is a different case
    // from a key with an unusable value.
    if (stored.isValid())
        response.request.userInfo.insert(QStringLiteral("pullRequestURL"), stored);
    int completions = 0;
    // The completion must run exactly once on either path: before didReceive returns when nothing
    // is opened, and after the opening otherwise.
    NotificationPresentationDelegate::shared().didReceive(response,
                                                          [&completions] { ++completions; });

    if (opened.isEmpty()) {
        QCOMPARE(completions, 1);
        // Gives an opening queued by mistake the chance to run before the list is checked.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QVERIFY(m_opener->opened().isEmpty());
        QCOMPARE(completions, 1);
        return;
    }
    // The opening happens on a later turn of the event loop, and only then the completion.
    QCOMPARE(completions, 0);
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 30'000);
    QCOMPARE(m_opener->opened(), QList<QUrl>{QUrl(opened)});
    // Delivers whatever is still queued, so that a second completion would show up in the count.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(completions, 1);
}

void PullRequestNotificationsTest::delegateShowsNotificationsWhileActive() {
    const NotificationCenterDelegate::PresentationOptions options =
        NotificationPresentationDelegate::shared().willPresent(NotificationRequest{});
    QCOMPARE(options, NotificationCenterDelegate::PresentationOption::banner |
                          NotificationCenterDelegate::PresentationOption::list |
                          NotificationCenterDelegate::PresentationOption::sound);
}

// Runs on a QCoreApplication, so no display is needed; its event loop is enough for the waits and
// the bus traffic.
QTEST_GUILESS_MAIN(PullRequestNotificationsTest)

#include "tst_pull_request_notifications.moc"
