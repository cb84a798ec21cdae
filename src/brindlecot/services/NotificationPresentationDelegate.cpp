/*
 * Shows notifications in full and turns a click into an opened web page. A click passes three
 * checks in turn: the action, the type of the stored address, then its form and scheme. A failed
 * check completes at once without opening anything. An address that passes is opened from a call
 * queued on the application object, so didReceive() returns before that happens.
 */
#include "brindlecot/services/NotificationPresentationDelegate.h"

#include "brindlecot/services/ExternalNavigation.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>

namespace {

const QString urlKey = QStringLiteral("pullRequestURL");

bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

} // namespace

NotificationPresentationDelegate& NotificationPresentationDelegate::shared() {
    static NotificationPresentationDelegate instance;
    return instance;
}

NotificationCenterDelegate::PresentationOptions
NotificationPresentationDelegate::willPresent(const NotificationRequest&) {
    return PresentationOption::banner | PresentationOption::list | PresentationOption::sound;
}

void NotificationPresentationDelegate::didReceive(NotificationResponse response,
                                                  std::function<void()> completionHandler) {
    if (response.actionIdentifier != NotificationResponse::defaultActionIdentifier()) {
        completionHandler();
        return;
    }
    const QVariant stored = response.request.userInfo.value(urlKey);
    // An absent key gives an invalid variant and also ends here; toString() alone would turn a
    // stored number into text.
    if (stored.typeId() != QMetaType::QString) {
        completionHandler();
        return;
    }
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl url(stored.toString(), QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url)) {
        completionHandler();
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is nothing to queue on, so this runs in the caller's
    // thread.
    if (application == nullptr) {
        ExternalNavigation::open(url);
        completionHandler();
        return;
    }
    // Opening hides windows, which belongs on the main thread's event loop.
    QMetaObject::invokeMethod(
        application,
        [url, completionHandler = std::move(completionHandler)] {
            ExternalNavigation::open(url);
            completionHandler();
        },
        Qt::QueuedConnection);
}
