#include "platform/DBusNotificationCenter.h"

#include "platform/PlatformLog.h"

#include "platform/NotificationCenterError.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QPointer>

namespace {

const QString applicationName = QStringLiteral("Brindlecot");
const QString desktopEntry = QStringLiteral("app.brindlecot.Brindlecot");
const QString defaultSoundName = QStringLiteral("message-new-instant");
// Generous, so that a desktop busy starting its notification service still counts as there.
constexpr int callTimeoutMilliseconds = 10000;

QDBusMessage serviceCall(const QString& method) {
    return QDBusMessage::createMethodCall(QLatin1String(DBusNotificationCenter::serviceName),
                                          QLatin1String(DBusNotificationCenter::objectPath),
                                          QLatin1String(DBusNotificationCenter::interfaceName),
                                          method);
}

QString bodyText(const NotificationRequest& request) {
    if (request.subtitle.isEmpty())
        return request.body;
    if (request.body.isEmpty())
        return request.subtitle;
    return request.subtitle + QLatin1Char('\n') + request.body;
}

} // namespace

DBusNotificationCenter::DBusNotificationCenter(QObject* parent)
    : QObject(parent) {}

DBusNotificationCenter::DBusNotificationCenter(QDBusConnection connection, QObject* parent)
    : QObject(parent) {
    listen(std::move(connection));
}

DBusNotificationCenter::~DBusNotificationCenter() {
    if (!m_connection)
        return;
    const QString service = QLatin1String(serviceName);
    const QString path = QLatin1String(objectPath);
    const QString interface = QLatin1String(interfaceName);
    m_connection->disconnect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                             SLOT(onActionInvoked(uint, QString)));
    m_connection->disconnect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                             SLOT(onNotificationClosed(uint, uint)));
}

QDBusConnection& DBusNotificationCenter::bus() {
    // Nothing is posted before the first use, so no signal of ours can be missed until then.
    if (!m_connection)
        listen(QDBusConnection::sessionBus());
    return *m_connection;
}

void DBusNotificationCenter::listen(QDBusConnection connection) {
    m_connection = std::move(connection);
    const QString service = QLatin1String(serviceName);
    const QString path = QLatin1String(objectPath);
    const QString interface = QLatin1String(interfaceName);
    m_connection->connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                          SLOT(onActionInvoked(uint, QString)));
    m_connection->connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                          SLOT(onNotificationClosed(uint, uint)));
    m_serviceWatcher = std::make_unique<QDBusServiceWatcher>(
        service, *m_connection, QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_serviceWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            &DBusNotificationCenter::onServiceOwnerChanged);
}

QCoro::Task<NotificationCenter::AuthorizationStatus> DBusNotificationCenter::authorizationStatus() {
    if (!bus().isConnected())
        co_return AuthorizationStatus::denied;
    const QDBusPendingCall call = bus().asyncCall(
        serviceCall(QStringLiteral("GetServerInformation")), callTimeoutMilliseconds);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qCInfo(lcPlatform) << "no notification service:" << reply.errorMessage();
        co_return AuthorizationStatus::denied;
    }
    co_return AuthorizationStatus::authorized;
}

QCoro::Task<bool> DBusNotificationCenter::requestAuthorization(AuthorizationOptions options) {
    Q_UNUSED(options)
    const AuthorizationStatus status = co_await authorizationStatus();
    co_return status == AuthorizationStatus::authorized;
}

QCoro::Task<void> DBusNotificationCenter::add(NotificationRequest request) {
    if (!bus().isConnected())
        throw NotificationCenterError(
            QStringLiteral("The notification service cannot be reached."));

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    if (request.playsDefaultSound)
        hints.insert(QStringLiteral("sound-name"), defaultSoundName);
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Open")};

    QDBusMessage message = serviceCall(QStringLiteral("Notify"));
    message << applicationName << m_idsByIdentifier.value(request.identifier, 0u) << desktopEntry
            << request.title << bodyText(request) << actions << hints << qint32(-1);

    const QPointer<DBusNotificationCenter> self(this);
    const QDBusPendingCall call = bus().asyncCall(message, callTimeoutMilliseconds);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw NotificationCenterError(reply.errorMessage().isEmpty()
                                          ? QStringLiteral("The notification could not be shown.")
                                          : reply.errorMessage());
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.size() != 1 || arguments.first().typeId() != QMetaType::UInt)
        throw NotificationCenterError(
            QStringLiteral("The notification service gave an unexpected answer."));
    if (self)
        self->remember(request, arguments.first().toUInt());
}

void DBusNotificationCenter::setDelegate(NotificationCenterDelegate* delegate) {
    m_delegate = delegate;
}

void DBusNotificationCenter::remember(const NotificationRequest& request, uint id) {
    const auto previous = m_idsByIdentifier.constFind(request.identifier);
    if (previous != m_idsByIdentifier.cend() && previous.value() != id)
        m_requestsById.remove(previous.value());
    // The service may reuse a number it gave to another of our identifiers that it closed.
    const auto earlier = m_requestsById.constFind(id);
    if (earlier != m_requestsById.cend() && earlier->identifier != request.identifier)
        m_idsByIdentifier.remove(earlier->identifier);
    m_idsByIdentifier.insert(request.identifier, id);
    m_requestsById.insert(id, request);
}

void DBusNotificationCenter::onActionInvoked(uint id, const QString& actionKey) {
    // The signal may reach every client of the service: only our own notifications count.
    const auto found = m_requestsById.constFind(id);
    if (found == m_requestsById.cend() || m_delegate == nullptr)
        return;
    m_delegate->didReceive(NotificationResponse{actionKey, found.value()}, [] {});
}

void DBusNotificationCenter::onNotificationClosed(uint id, uint reason) {
    Q_UNUSED(reason)
    const auto found = m_requestsById.constFind(id);
    if (found == m_requestsById.cend())
        return;
    m_idsByIdentifier.remove(found->identifier);
    m_requestsById.erase(found);
}

void DBusNotificationCenter::onServiceOwnerChanged() {
    // A new owner counts from scratch: our numbers may now name another program's
    // notifications.
    qCInfo(lcPlatform) << "the notification service changed owner; forgetting"
                       << m_requestsById.size() << "notifications";
    m_idsByIdentifier.clear();
    m_requestsById.clear();
}
