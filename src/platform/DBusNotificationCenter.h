#pragma once

#include "platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

class QDBusServiceWatcher;

/// The notification center over the desktop's org.freedesktop.Notifications service.
///
/// Permission is `authorized` exactly when the service answers on the bus, else `denied`; the
/// desktop has no permission prompt, so requestAuthorization() only asks the same question. A
/// notification is posted with the "default" action, which is how the desktop reports a
/// click on it; the clicked request reaches the delegate with its user info. Posting the same
/// identifier again replaces the notification posted for it earlier by this process (while
/// the desktop still shows it). The desktop has no subtitle and no threads: the subtitle is
/// the body's first line and the thread identifier is not sent.
///
/// The numbers that the service gives out are its own: when another program takes over the
/// service (or it restarts), every remembered number is forgotten, so that neither a click on
/// someone else's notification nor a replacement reaches a notification that is not ours.
class DBusNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    static constexpr const char* serviceName = "org.freedesktop.Notifications";
    static constexpr const char* objectPath = "/org/freedesktop/Notifications";
    static constexpr const char* interfaceName = "org.freedesktop.Notifications";

    /// Over the process's session bus, taken when the center is first used.
    explicit DBusNotificationCenter(QObject* parent = nullptr);
    explicit DBusNotificationCenter(QDBusConnection connection, QObject* parent = nullptr);
    ~DBusNotificationCenter() override;

    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<bool> requestAuthorization(AuthorizationOptions options) override;
    QCoro::Task<void> add(NotificationRequest request) override;
    void setDelegate(NotificationCenterDelegate* delegate) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);
    void onServiceOwnerChanged();

private:
    void remember(const NotificationRequest& request, uint id);
    /// The bus, listened to for the service's signals from the moment it is taken.
    QDBusConnection& bus();
    void listen(QDBusConnection connection);

    std::optional<QDBusConnection> m_connection;
    std::unique_ptr<QDBusServiceWatcher> m_serviceWatcher;
    NotificationCenterDelegate* m_delegate = nullptr;
    QHash<QString, uint> m_idsByIdentifier;
    QHash<uint, NotificationRequest> m_requestsById;
};
