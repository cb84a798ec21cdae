#pragma once

#include "platform/NotificationCenterDelegate.h"
#include "platform/NotificationRequest.h"

#include <QCoroTask>
#include <QFlags>

/// The desktop's notification service. All calls happen on the main thread; the
/// asynchronous ones never block it.
class NotificationCenter {
public:
    /// The platform's permission states; a desktop may report only some of them.
    enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };
    enum class AuthorizationOption { alert = 0x1, sound = 0x2, badge = 0x4 };
    Q_DECLARE_FLAGS(AuthorizationOptions, AuthorizationOption)

    virtual ~NotificationCenter() = default;

    /// The current permission state; never throws.
    virtual QCoro::Task<AuthorizationStatus> authorizationStatus() = 0;
    /// Asks for permission to notify with `options`; true when granted.
    /// Throws NotificationCenterError when the service fails the request.
    virtual QCoro::Task<bool> requestAuthorization(AuthorizationOptions options) = 0;
    /// Delivers `request` at once, replacing an earlier notification with the same identifier.
    /// Throws NotificationCenterError when the service fails the request.
    virtual QCoro::Task<void> add(NotificationRequest request) = 0;
    /// Not owned; it must outlive the center or be replaced by nullptr first.
    virtual void setDelegate(NotificationCenterDelegate* delegate) = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationCenter::AuthorizationOptions)
