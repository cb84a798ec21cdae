#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <optional>

/// A stand-in for the desktop's notification service on the (private, test) session bus.
///
/// It connects to the bus on a connection of its own, so it is a separate peer like a real
/// service, records every Notify call with all its arguments, answers with numbers counted
/// from 1 (reusing the number asked to be replaced while that notification is open), and
/// emits ActionInvoked and NotificationClosed when the test says so.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct NotifyCall {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
        /// The number the call was answered with (0 when it was answered with an error).
        uint id = 0;
    };

    explicit FakeNotificationServer(QObject* parent = nullptr);
    ~FakeNotificationServer() override;

    /// Takes the service name and serves the object; false (with a warning) when that fails.
    bool start();
    /// Gives the name up, so that the bus has no notification service any more.
    void stop();

    QList<NotifyCall> calls() const { return m_calls; }
    int serverInformationCalls() const { return m_serverInformationCalls; }
    QSet<uint> openNotifications() const { return m_open; }
    /// While set, Notify answers with this D-Bus error instead of a number.
    void setNotifyError(std::optional<QString> message) { m_notifyError = std::move(message); }

    /// Emits ActionInvoked(id, actionKey) as the service does when the user acts.
    void invokeAction(uint id, const QString& actionKey);
    /// Emits NotificationClosed(id, reason); 2 is "dismissed by the user".
    void closeNotification(uint id, uint reason);

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                             const QString& summary, const QString& body,
                             const QStringList& actions, const QVariantMap& hints,
                             int expire_timeout);
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version,
                                              QString& spec_version);
    Q_SCRIPTABLE void CloseNotification(uint id);

Q_SIGNALS:
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString& action_key);
    Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);
    /// For the test only (not on the bus): a Notify call was recorded.
    void notifyCalled();

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_serving = false;
    QList<NotifyCall> m_calls;
    QSet<uint> m_open;
    uint m_nextId = 1;
    int m_serverInformationCalls = 0;
    std::optional<QString> m_notifyError;
};
