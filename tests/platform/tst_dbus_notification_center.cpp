// The desktop notification center on the real (private) session bus against the fake
// notification service: what it asks and sends, replacement by identifier, clicks reaching
// the delegate, and the answers when no service is there.

#include "platform/DBusNotificationCenter.h"
#include "platform/NotificationCenterError.h"

#include "support/platform/FakeNotificationServer.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <future>
#include <memory>

namespace {

// Milliseconds, used both for the timer in run() and for the QTRY macros. It is an upper bound and
// not a delay: both stop waiting as soon as the awaited thing happens.
constexpr int waitLimit = 20000;

// Stands in for the application's delegate. It lives as long as the test object, not the single
// test, so init() has to empty the recorded list; after that, a size of 1 means exactly one click
// in the current test.
class RecordingDelegate : public NotificationCenterDelegate {
public:
    PresentationOptions willPresent(const NotificationRequest&) override {
        return PresentationOption::banner;
    }

    void didReceive(NotificationResponse response,
                    std::function<void()> completionHandler) override {
        // Recorded before the completion handler runs, so whatever the handler sets off already
        // finds the response in the list.
        responses.append(response);
        completionHandler();
    }

    QList<NotificationResponse> responses;
};

// Builds a request that differs between calls only in identifier and title. The body stays unset,
// and tests that need another subtitle, body, sound or user info overwrite the field afterwards.
NotificationRequest pullRequestNotification(const QString& identifier, const QString& title) {
    NotificationRequest request;
    request.identifier = identifier;
    request.title = title;
    request.subtitle = QStringLiteral("New pull request");
    request.threadIdentifier = QStringLiteral("brindlecot.pull-requests");
    request.userInfo = {
        {QStringLiteral("pullRequestURL"), QStringLiteral("https://github.com/owner/repo/pull/7")}};
    request.playsDefaultSound = true;
    return request;
}

// Holds one of three endings: `finished` false means the wait limit struck, `finished` with a
// value means success, and `finished` with a failure means the task threw NotificationCenterError.
template <typename T> struct Outcome {
    bool finished = false;
    std::optional<T> value;
    std::optional<QString> failure;
};

// std::optional<void> does not exist, so tasks without a result need this form. Success is then
// `finished` with no failure.
template <> struct Outcome<void> {
    bool finished = false;
    std::optional<QString> failure;
};

// QCoro::waitFor loses a coroutine's exception (and then never returns), so the tests
// await through this frame, which keeps the outcome, value or error, in the caller's record.
template <typename T>
QCoro::Task<void> awaitInto(QCoro::Task<T> task, Outcome<T>* outcome, QEventLoop* loop) {
    // Only NotificationCenterError is turned into an outcome. With any other exception the lines
    // after the handler are not reached, `finished` stays false, and run() ends by its timer.
    try {
        // Awaiting a Task<void> yields nothing that could be assigned, and Outcome<void> has no
        // `value`. The branch must be dropped at compile time, so a plain `if` would not build.
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value = co_await std::move(task);
    } catch (const NotificationCenterError& error) {
        outcome->failure = error.message();
    }
    // Set before quit(), because run() reads it both before entering the loop and after leaving
    // it.
    outcome->finished = true;
    loop->quit();
}

/// Runs `task` to its end on a nested event loop (or gives up after the wait limit).
template <typename T> Outcome<T> run(QCoro::Task<T> task) {
    Outcome<T> outcome;
    QEventLoop loop;
    // The loop is also the timer's context object, so once the loop is destroyed on return, a
    // timer that has not fired yet can no longer call into it.
    QTimer::singleShot(waitLimit, &loop, &QEventLoop::quit);
    // QCoro tasks start running when called, up to their first suspension. The frame writes
    // through pointers to the two locals above.
    QCoro::Task<void> frame = awaitInto(std::move(task), &outcome, &loop);
    // A task that never suspended has already called quit(), which has no effect on a loop that is
    // not running. Entering exec() then would sit out the full wait limit.
    if (!outcome.finished)
        loop.exec();
    return outcome;
}

/// Nothing when the call failed or did not finish.
template <typename T> std::optional<T> valueOf(QCoro::Task<T> task) {
    // Comparing the result with std::optional(x) therefore fails on an error and on a timeout as
    // well as on a wrong value.
    return run(std::move(task)).value;
}

// An empty result means success. A timeout is turned into a text of its own, so that a check such
// as QVERIFY(!failureOf(...)) cannot pass on a call that never ended.
std::optional<QString> failureOf(QCoro::Task<void> task) {
    const Outcome<void> outcome = run(std::move(task));
    if (!outcome.finished)
        return QStringLiteral("the call did not finish in time");
    return outcome.failure;
}

// Asks the bus itself, not the fake's own state. Tests poll this after stopping a server, because
// the name may still be registered for a moment.
bool serviceIsOnTheBus() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QLatin1String(DBusNotificationCenter::serviceName));
}

} // namespace

Q_DECLARE_METATYPE(NotificationRequest)

class TestDBusNotificationCenter : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<DBusNotificationCenter> m_center;
    RecordingDelegate m_delegate;

    /// Posts and returns the number the service gave it.
    uint post(const NotificationRequest& request) {
        // The count is taken before the call so that exactly one new Notify can be demanded. No
        // call, or two, gives 0, which is why tests check the returned number against 0.
        const qsizetype before = m_server->calls().size();
        const std::optional<QString> failure = failureOf(m_center->add(request));
        if (failure)
            qWarning("post failed: %s", qPrintable(*failure));
        if (m_server->calls().size() != before + 1)
            return 0;
        return m_server->calls().last().id;
    }

private Q_SLOTS:
    void initTestCase() {
        // As the application starts: the bus is connected on a helper thread, and the centers
        // below take that connection and listen to it only when first used.
        std::async(std::launch::async, [] { return QDBusConnection::sessionBus(); }).wait();
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "these tests need a private session bus: run them under dbus-run-session");
        // A failed check in initTestCase keeps the test functions from running, so none of them
        // meets a foreign owner of the name that the fake has to claim.
        QVERIFY2(!serviceIsOnTheBus(), "another notification service is on this bus");
    }

    // Runs before each test function and each data row. The fake's call list and counters start
    // empty, and the tests rely on that when they use fixed positions such as calls().at(1) or
    // compare totals.
    void init() {
        m_server = std::make_unique<FakeNotificationServer>();
        QVERIFY(m_server->start());
        m_center = std::make_unique<DBusNotificationCenter>();
        m_delegate.responses.clear();
        m_center->setDelegate(&m_delegate);
    }

    void cleanup() {
        // The center goes first, while its service still exists. The wait below matters for the
        // next init(): the new fake claims the same name and must not find the old owner still
        // registered.
        m_center.reset();
        m_server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!serviceIsOnTheBus(), waitLimit);
    }

    void authorizedWhenTheServiceAnswers() {
        QCOMPARE(valueOf(m_center->authorizationStatus()),
                 std::optional(NotificationCenter::AuthorizationStatus::authorized));
        QCOMPARE(m_server->serverInformationCalls(), 1);
        const NotificationCenter::AuthorizationOptions options =
            NotificationCenter::AuthorizationOption::alert |
            NotificationCenter::AuthorizationOption::sound;
        QCOMPARE(valueOf(m_center->requestAuthorization(options)), std::optional(true));
        // The count goes from 1 to 2, which shows that requesting authorization asks the service
        // again instead of reusing the earlier answer.
        QCOMPARE(m_server->serverInformationCalls(), 2);
    }

    void deniedWithoutAService() {
        // Stopped but not destroyed, because its counter is still read further down.
        m_server->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!serviceIsOnTheBus(), waitLimit);
        QCOMPARE(valueOf(m_center->authorizationStatus()),
                 std::optional(NotificationCenter::AuthorizationStatus::denied));
        QCOMPARE(
            valueOf(m_center->requestAuthorization(NotificationCenter::AuthorizationOption::alert)),
            std::optional(false));
        QCOMPARE(m_server->serverInformationCalls(), 0);

        const std::optional<QString> failure = failureOf(
            m_center->add(pullRequestNotification(QStringLiteral("a"), QStringLiteral("t"))));
        // Only the presence of a message is required here; the wording is pinned in the case
        // without a bus.
        QVERIFY(failure);
        QVERIFY(!failure->isEmpty());
    }

    void deniedWithoutABus() {
        // A QDBusConnection made from a name nobody registered is a disconnected one. The test
        // uses this local center and leaves m_center alone.
        DBusNotificationCenter center(QDBusConnection(QStringLiteral("no such connection")));
        QCOMPARE(valueOf(center.authorizationStatus()),
                 std::optional(NotificationCenter::AuthorizationStatus::denied));
        QCOMPARE(
            failureOf(
                center.add(pullRequestNotification(QStringLiteral("a"), QStringLiteral("t")))),
            std::optional<QString>(QStringLiteral("The notification service cannot be reached.")));
    }

    // The rows cover how the subtitle and body are joined: a newline stands between them only when
    // both are present. An empty subtitle with "owner/repo" gives "owner/repo", with no leading
    // newline.
    void notifySendsExactlyTheRequest_data() {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<QString>("expectedBody");

        QTest::newRow("subtitle with sound")
            << QStringLiteral("Pull request unblocked") << QString() << true
            << QStringLiteral("Pull request unblocked");
        QTest::newRow("subtitle without sound") << QStringLiteral("New pull request") << QString()
                                                << false << QStringLiteral("New pull request");
        QTest::newRow("subtitle and body")
            << QStringLiteral("New pull request") << QStringLiteral("owner/repo") << true
            << QStringLiteral("New pull request\nowner/repo");
        QTest::newRow("body alone")
            << QString() << QStringLiteral("owner/repo") << true << QStringLiteral("owner/repo");
    }

    void notifySendsExactlyTheRequest() {
        QFETCH(QString, subtitle);
        QFETCH(QString, body);
        QFETCH(bool, sound);
        QFETCH(QString, expectedBody);

        // The title carries markup characters on purpose: the summary is expected to arrive
        // unchanged, neither escaped nor stripped.
        NotificationRequest request = pullRequestNotification(
            QStringLiteral("new-github|github.com|owner/repo|7-1700000000.0"),
            QStringLiteral("Fix <b>the</b> & parser"));
        request.subtitle = subtitle;
        request.body = body;
        request.playsDefaultSound = sound;
        QVERIFY(post(request) != 0);

        const FakeNotificationServer::NotifyCall call = m_server->calls().constLast();
        QCOMPARE(call.appName, QStringLiteral("Brindlecot"));
        // In the notification protocol 0 asks for a new notification. This is the first post of a
        // fresh center, so there is nothing to replace.
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.appIcon, QStringLiteral("app.brindlecot.Brindlecot"));
        QCOMPARE(call.summary, QStringLiteral("Fix <b>the</b> & parser"));
        QCOMPARE(call.body, expectedBody);
        // The protocol sends actions as a flat list of key and label pairs, so these two strings
        // are one action.
        QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
        // The whole map is compared, so an unexpected extra hint fails too. In the row without
        // sound, the "sound-name" key must be absent, not merely empty.
        QVariantMap hints{
            {QStringLiteral("desktop-entry"), QStringLiteral("app.brindlecot.Brindlecot")}};
        if (sound)
            hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
        QCOMPARE(call.hints, hints);
        // In the protocol -1 leaves the expiry time to the service.
        QCOMPARE(call.expireTimeout, -1);
    }

    void theSameIdentifierReplacesItsNotification() {
        const QString first = QStringLiteral("new-github|github.com|owner/repo|7-1700000000.0");
        // Shares everything but its first word with the other identifier, so a match on part of
        // the string would wrongly replace the first notification.
        const QString second =
            QStringLiteral("unblocked-github|github.com|owner/repo|7-1700000000.0");

        // Over the four posts the replaced numbers are 0, id, 0 and 0: new, replacing, another
        // identifier, and new again after the close.
        const uint id = post(pullRequestNotification(first, QStringLiteral("one")));
        QVERIFY(id != 0);
        QCOMPARE(post(pullRequestNotification(first, QStringLiteral("one, again"))), id);
        QCOMPARE(m_server->calls().at(1).replacesId, id);

        const uint other = post(pullRequestNotification(second, QStringLiteral("two")));
        QVERIFY(other != id);
        QCOMPARE(m_server->calls().at(2).replacesId, 0u);

        // Once the desktop closed it, the identifier starts afresh.
        m_server->closeNotification(id, 2);
        // The center hears the signal through the bus; a later click on another notification,
        // sent after it, tells us it has been handled.
        m_server->invokeAction(other, QStringLiteral("default"));
        // The QTRY macro runs the event loop while it waits, and that is what lets the bus signals
        // in. A plain QCOMPARE would look before they arrive.
        QTRY_COMPARE_WITH_TIMEOUT(m_delegate.responses.size(), 1, waitLimit);
        QVERIFY(post(pullRequestNotification(first, QStringLiteral("one, later"))) != 0);
        QCOMPARE(m_server->calls().at(3).replacesId, 0u);
    }

    // The second row uses a key the posted notification did not offer, to show that the key is
    // passed on as received and not replaced by the default one.
    void clicksReachTheDelegateWithTheUserInfo_data() {
        QTest::addColumn<QString>("actionKey");
        QTest::newRow("click") << QStringLiteral("default");
        QTest::newRow("another action") << QStringLiteral("snooze");
    }

    void clicksReachTheDelegateWithTheUserInfo() {
        QFETCH(QString, actionKey);
        const NotificationRequest first =
            pullRequestNotification(QStringLiteral("a"), QStringLiteral("first"));
        NotificationRequest second =
            pullRequestNotification(QStringLiteral("b"), QStringLiteral("second"));
        second.userInfo = {{QStringLiteral("pullRequestURL"),
                            QStringLiteral("https://github.com/owner/repo/pull/8")}};
        post(first);
        // Both are posted and only the later one is clicked, so the center has to find the request
        // by its number. The user info tells them apart: the first ends in pull/7, the second in
        // pull/8.
        const uint secondId = post(second);
        QVERIFY(secondId != 0);

        m_server->invokeAction(secondId, actionKey);
        QTRY_COMPARE_WITH_TIMEOUT(m_delegate.responses.size(), 1, waitLimit);
        QCOMPARE(m_delegate.responses.first().actionIdentifier, actionKey);
        QCOMPARE(m_delegate.responses.first().request, second);
        QCOMPARE(m_delegate.responses.first()
                     .request.userInfo.value(QStringLiteral("pullRequestURL"))
                     .toString(),
                 QStringLiteral("https://github.com/owner/repo/pull/8"));
    }

    void actionsOnOtherNotificationsAreIgnored() {
        const uint id = post(pullRequestNotification(QStringLiteral("a"), QStringLiteral("ours")));
        QVERIFY(id != 0);
        // Numbers the service gave to other programs, or to ours before the desktop closed it.
        m_server->invokeAction(id + 100, QStringLiteral("default"));
        const uint closedId =
            post(pullRequestNotification(QStringLiteral("b"), QStringLiteral("closed")));
        m_server->closeNotification(closedId, 2);
        m_server->invokeAction(closedId, QStringLiteral("default"));
        // Signals arrive in order, so once this one is in, the ones before it were handled.
        m_server->invokeAction(id, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(m_delegate.responses.size(), 1, waitLimit);
        // If one of the ignored clicks had got through, it would stand first in the list, so the
        // title check catches it even when the count read 1 at that moment.
        QCOMPARE(m_delegate.responses.first().request.title, QStringLiteral("ours"));
    }

    void aNewOwnerOfTheServiceStartsAfresh() {
        const NotificationRequest ours =
            pullRequestNotification(QStringLiteral("a"), QStringLiteral("ours"));
        const uint oldId = post(ours);
        QVERIFY(oldId != 0);

        // The service restarts under the same name, and numbers from the start again.
        m_server.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!serviceIsOnTheBus(), waitLimit);
        m_server = std::make_unique<FakeNotificationServer>();
        QVERIFY(m_server->start());
        // The owner changes reach the center before the answer to a question it asks after.
        QCOMPARE(valueOf(m_center->authorizationStatus()),
                 std::optional(NotificationCenter::AuthorizationStatus::authorized));

        // Another program's notification now has the number ours had.
        const uint theirs = m_server->Notify(
            QStringLiteral("Another program"), 0, QString(), QStringLiteral("theirs"), QString(),
            {QStringLiteral("default"), QStringLiteral("Open")}, {}, -1);
        // The rest of the test depends on this collision: without equal numbers, a center that
        // kept its old number would go unnoticed.
        QCOMPARE(theirs, oldId);

        // Posting ours again replaces nothing of theirs.
        const uint newId = post(ours);
        QVERIFY(newId != 0);
        QVERIFY(newId != theirs);
        // Had the center kept the old number, it would be sent here and would overwrite the other
        // program's notification.
        QCOMPARE(m_server->calls().constLast().replacesId, 0u);

        // A click on theirs is not ours; signals arrive in order, so once the click on a later
        // notification of ours is in, the one before it was handled.
        m_server->invokeAction(theirs, QStringLiteral("default"));
        const uint later =
            post(pullRequestNotification(QStringLiteral("b"), QStringLiteral("later")));
        QVERIFY(later != 0);
        m_server->invokeAction(later, QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(m_delegate.responses.size(), 1, waitLimit);
        QCOMPARE(m_delegate.responses.first().request.title, QStringLiteral("later"));
    }

    void aRefusedNotifyFailsThePost() {
        m_server->setNotifyError(QStringLiteral("Too many notifications"));
        // The service's own error text must come through unchanged as the failure message.
        QCOMPARE(failureOf(m_center->add(
                     pullRequestNotification(QStringLiteral("a"), QStringLiteral("t")))),
                 std::optional<QString>(QStringLiteral("Too many notifications")));
        // A refused post leaves nothing to replace.
        m_server->setNotifyError(std::nullopt);
        QVERIFY(post(pullRequestNotification(QStringLiteral("a"), QStringLiteral("t"))) != 0);
        // The identifier is the one just refused, so a number remembered from the failed attempt
        // would show up here.
        QCOMPARE(m_server->calls().constLast().replacesId, 0u);
    }

    void aCenterDestroyedDuringAPostIsNotTouched() {
        // The task begins at once, so the post is under way when the center is destroyed on the
        // next line, and it has to finish without its center.
        QCoro::Task<void> task =
            m_center->add(pullRequestNotification(QStringLiteral("a"), QStringLiteral("t")));
        m_center.reset();
        // Covers both an error and a task that never ends, since failureOf() reports a timeout as
        // a failure. The count after it shows that the notification was still sent, once.
        QVERIFY(!failureOf(std::move(task)));
        QCOMPARE(m_server->calls().size(), 1);
    }
};

// No window or display is needed; a core application already provides the event loop that delivers
// bus signals.
QTEST_GUILESS_MAIN(TestDBusNotificationCenter)
#include "tst_dbus_notification_center.moc"
