/*
 * Serves the notification interface on a bus connection of its own and keeps the set of open
 * notifications. Notify() adds numbers to that set, and closeNotification() takes them out,
 * whether the test or a bus client asked for it. start() must succeed before clients can reach the
 * object; the destructor calls stop() before dropping the connection.
 */
#include "support/platform/FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QUuid>

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

// Qt shares one connection among users of the same connection name, so a random part keeps each
// server a separate peer on the bus.
QString newConnectionName() {
    return QStringLiteral("fake-notification-server-") +
           QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

FakeNotificationServer::FakeNotificationServer(QObject* parent)
    : QObject(parent)
    , m_connectionName(newConnectionName())
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)) {}

FakeNotificationServer::~FakeNotificationServer() {
    stop();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeNotificationServer::start() {
    if (!m_connection.isConnected()) {
        qWarning("fake notification server: no session bus: %s",
                 qPrintable(m_connection.lastError().message()));
        return false;
    }
    // The object is registered before the service name is taken, so a client that sees the name
    // appear finds the object there. Only scriptable members are exported, which keeps
    // notifyCalled() off the bus.
    if (!m_connection.registerObject(objectPath, this,
                                     QDBusConnection::ExportScriptableSlots |
                                         QDBusConnection::ExportScriptableSignals)) {
        qWarning("fake notification server: cannot serve %s", qPrintable(objectPath));
        return false;
    }
    if (!m_connection.registerService(serviceName)) {
        qWarning("fake notification server: cannot take %s: %s", qPrintable(serviceName),
                 qPrintable(m_connection.lastError().message()));
        // Undoes the first registration, so a failed start leaves nothing served and start() can
        // be tried again.
        m_connection.unregisterObject(objectPath);
        return false;
    }
    m_serving = true;
    return true;
}

void FakeNotificationServer::stop() {
    if (!m_serving)
        return;
    m_connection.unregisterService(serviceName);
    m_connection.unregisterObject(objectPath);
    m_serving = false;
}

// The number is not checked against the open ones, and the notification stays open after the
// action.
void FakeNotificationServer::invokeAction(uint id, const QString& actionKey) {
    Q_EMIT ActionInvoked(id, actionKey);
}

void FakeNotificationServer::closeNotification(uint id, uint reason) {
    // Removed before the signal, so a directly connected slot already sees the notification as
    // closed.
    m_open.remove(id);
    Q_EMIT NotificationClosed(id, reason);
}

uint FakeNotificationServer::Notify(const QString& app_name, uint replaces_id,
                                    const QString& app_icon, const QString& summary,
                                    const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expire_timeout) {
    NotifyCall call{app_name, replaces_id, app_icon,       summary, body,
                    actions,  hints,       expire_timeout, 0};
    if (m_notifyError) {
        // The error reply takes the place of the normal one, so the returned 0 is not sent; it
        // only marks the recorded call as failed.
        sendErrorReply(QDBusError::Failed, *m_notifyError);
    } else {
        // With 1 and 2 open, replacing 1 answers 1 and leaves the counter at 3. Once 1 is closed,
        // replacing it answers 3, as does a call with 0.
        call.id = (replaces_id != 0 && m_open.contains(replaces_id)) ? replaces_id : m_nextId++;
        m_open.insert(call.id);
    }
    // Recorded before the signal, for failed calls too, so a test woken by notifyCalled() finds
    // the call in calls().
    m_calls.append(call);
    Q_EMIT notifyCalled();
    return call.id;
}

QStringList FakeNotificationServer::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& spec_version) {
    ++m_serverInformationCalls;
    vendor = QStringLiteral("Brindlecot tests");
    version = QStringLiteral("1.0");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-server");
}

void FakeNotificationServer::CloseNotification(uint id) {
    // A number that is not open is ignored without an error reply, so closing twice emits
    // NotificationClosed once.
    if (m_open.contains(id))
        closeNotification(id, 3);
}
