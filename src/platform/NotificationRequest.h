#pragma once

#include <QString>
#include <QVariantMap>

/// One notification as handed to the notification center. The identifier names the event:
/// posting another request with the same identifier replaces the earlier notification.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString subtitle;
    QString body;
    /// Notifications with the same thread identifier are grouped together.
    QString threadIdentifier;
    /// Handed back unchanged with the user's response to the notification.
    QVariantMap userInfo;
    /// Plays the desktop's default notification sound.
    bool playsDefaultSound = false;

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};
