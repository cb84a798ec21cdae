#pragma once

#include "platform/NotificationResponse.h"

#include <QFlags>

#include <functional>

/// Receives the notification center's calls about delivered notifications.
class NotificationCenterDelegate {
public:
    enum class PresentationOption { banner = 0x1, list = 0x2, sound = 0x4, badge = 0x8 };
    Q_DECLARE_FLAGS(PresentationOptions, PresentationOption)

    virtual ~NotificationCenterDelegate() = default;

    /// How to show a notification that arrives while the application is active. Centers whose
    /// desktop always shows notifications never ask.
    virtual PresentationOptions willPresent(const NotificationRequest& request) = 0;
    /// The user acted on a notification; `completionHandler` must be called exactly once.
    virtual void didReceive(NotificationResponse response,
                            std::function<void()> completionHandler) = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationCenterDelegate::PresentationOptions)
