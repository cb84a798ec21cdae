#pragma once

#include "platform/NotificationRequest.h"

#include <QString>

/// What the user did with a delivered notification.
struct NotificationResponse {
    /// The identifier of a click on the notification itself.
    static QString defaultActionIdentifier() { return QStringLiteral("default"); }

    QString actionIdentifier;
    /// The request as it was posted (its user info included).
    NotificationRequest request;

    friend bool operator==(const NotificationResponse&, const NotificationResponse&) = default;
};
