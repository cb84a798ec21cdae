#pragma once

#include "platform/NotificationCenterDelegate.h"

/// The notification center's delegate: notifications show in full while the application is
/// active, and a click on one opens its pull request's web page. Install the one shared
/// instance at start: `center->setDelegate(&NotificationPresentationDelegate::shared())`.
class NotificationPresentationDelegate : public NotificationCenterDelegate {
public:
    /// Created on first use, kept for the life of the process.
    static NotificationPresentationDelegate& shared();

    /// Banner, list and sound.
    PresentationOptions willPresent(const NotificationRequest& request) override;
    /// A click (the default action) on a notification whose "pullRequestURL" is an http or
    /// https address (scheme in any letter case) opens it through ExternalNavigation::open() on a
    /// later turn of the event loop, then completes. Anything else only completes. The
    /// completion handler is called exactly once in every case.
    void didReceive(NotificationResponse response,
                    std::function<void()> completionHandler) override;
};
