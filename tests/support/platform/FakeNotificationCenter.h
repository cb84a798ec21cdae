#pragma once

#include "platform/NotificationCenter.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

/// A scriptable notification center that records what is asked of it.
///
/// Calls answer at once unless held: while `setHoldsRequests(true)`, authorizationStatus(),
/// requestAuthorization() and add() wait until releaseRequests() (or until the hold is lifted),
/// so a test can see what happens while the platform is slow.
class FakeNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    QCoro::Task<bool> requestAuthorization(AuthorizationOptions options) override;
    QCoro::Task<void> add(NotificationRequest request) override;
    void setDelegate(NotificationCenterDelegate* delegate) override { m_delegate = delegate; }

    void setAuthorizationStatus(AuthorizationStatus status) { m_status = status; }
    /// The grant that requestAuthorization() gives; a granted request also makes the status
    /// authorized, a refused one denied.
    void setGrantsAuthorization(bool grants) { m_grants = grants; }
    /// Makes requestAuthorization() throw NotificationCenterError with `message`.
    void setAuthorizationFailure(std::optional<QString> message) {
        m_authorizationFailure = std::move(message);
    }
    /// Makes add() throw NotificationCenterError with `message` (nothing is recorded as posted).
    void setAddFailure(std::optional<QString> message) { m_addFailure = std::move(message); }
    void setHoldsRequests(bool holds);
    void releaseRequests();

    NotificationCenterDelegate* delegate() const { return m_delegate; }
    QList<NotificationRequest> posted() const { return m_posted; }
    QList<AuthorizationOptions> authorizationRequests() const { return m_authorizationRequests; }
    int authorizationStatusCalls() const { return m_statusCalls; }
    /// The calls currently waiting on a hold.
    int heldRequests() const { return m_held; }

    /// Hands the delegate a response to `request` as if the user acted on it; returns how many
    /// times the delegate called the completion handler by the time it returned (later calls
    /// are counted in completions()).
    int simulateResponse(const QString& actionIdentifier, const NotificationRequest& request);
    /// A click on the last posted notification with `identifier`; false when there is none.
    bool simulateClick(const QString& identifier);
    int completions() const { return *m_completions; }

Q_SIGNALS:
    void released();
    void requestPosted(const NotificationRequest& request);

private:
    QCoro::Task<void> waitWhileHeld();

    AuthorizationStatus m_status = AuthorizationStatus::notDetermined;
    bool m_grants = true;
    std::optional<QString> m_authorizationFailure;
    std::optional<QString> m_addFailure;
    bool m_holds = false;
    int m_held = 0;
    NotificationCenterDelegate* m_delegate = nullptr;
    QList<NotificationRequest> m_posted;
    QList<AuthorizationOptions> m_authorizationRequests;
    int m_statusCalls = 0;
    std::shared_ptr<int> m_completions = std::make_shared<int>(0);
};
