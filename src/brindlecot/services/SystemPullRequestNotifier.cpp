/*
 * Turns pull requests into notification requests and hands them to the notification center. Both
 * notify methods build their request through request(), differing only in kind and subtitle, and
 * wait until the center has taken it. An exception from the center passes through the awaiting
 * task to the caller.
 */
#include "brindlecot/services/SystemPullRequestNotifier.h"

#include <QDateTime>

#include <charconv>
#include <utility>

namespace {

const QString threadIdentifier = QStringLiteral("brindlecot.pull-requests");
// NotificationPresentationDelegate looks the address up under this same text; the two must change
// together, or clicks open nothing.
const QString urlKey = QStringLiteral("pullRequestURL");

} // namespace

SystemPullRequestNotifier::SystemPullRequestNotifier(std::shared_ptr<NotificationCenter> center)
    : m_center(std::move(center)) {}

QCoro::Task<NotificationAuthorization> SystemPullRequestNotifier::authorization() {
    // Awaited into a local first: g++ 12 mishandles a co_await in a switch condition.
    const NotificationCenter::AuthorizationStatus status = co_await m_center->authorizationStatus();
    switch (status) {
    case NotificationCenter::AuthorizationStatus::notDetermined:
        co_return NotificationAuthorization::notDetermined;
    case NotificationCenter::AuthorizationStatus::denied:
        co_return NotificationAuthorization::denied;
    case NotificationCenter::AuthorizationStatus::authorized:
    case NotificationCenter::AuthorizationStatus::provisional:
    case NotificationCenter::AuthorizationStatus::ephemeral:
        co_return NotificationAuthorization::authorized;
    }
    // Reached only for a value outside the named ones, which counts as denied.
    co_return NotificationAuthorization::denied;
}

QCoro::Task<bool> SystemPullRequestNotifier::requestAuthorization() {
    const NotificationCenter::AuthorizationOptions options =
        NotificationCenter::AuthorizationOption::alert |
        NotificationCenter::AuthorizationOption::sound;
    const bool granted = co_await m_center->requestAuthorization(options);
    co_return granted;
}

QCoro::Task<void> SystemPullRequestNotifier::notifyUnblocked(PullRequest pullRequest) {
    // The pull request comes by value and the request is a local, so both live in the coroutine's
    // frame while the center works.
    const NotificationRequest posted =
        request(pullRequest, QStringLiteral("unblocked"), QStringLiteral("Pull request unblocked"));
    co_await m_center->add(posted);
}

QCoro::Task<void> SystemPullRequestNotifier::notifyNewPullRequest(PullRequest pullRequest) {
    const NotificationRequest posted =
        request(pullRequest, QStringLiteral("new"), QStringLiteral("New pull request"));
    co_await m_center->add(posted);
}

NotificationRequest SystemPullRequestNotifier::request(const PullRequest& pullRequest,
                                                       const QString& kind,
                                                       const QString& subtitle) {
    NotificationRequest request;
    // For kind "new", storage key K and an update at 1700000000250 ms this gives
    // "new-K-1700000000.25". A later update changes the last part, so it gets a notification of
    // its own.
    request.identifier = kind + QLatin1Char('-') + pullRequest.id().storageKey() +
                         QLatin1Char('-') + secondsText(pullRequest.updatedAt());
    request.title = pullRequest.title();
    request.subtitle = subtitle;
    request.threadIdentifier = threadIdentifier;
    // Stored as a QString in encoded form, because the click delegate accepts no other type and
    // parses strictly.
    request.userInfo.insert(urlKey, pullRequest.url().toString(QUrl::FullyEncoded));
    request.playsDefaultSound = true;
    return request;
}

QString SystemPullRequestNotifier::secondsText(const QDateTime& time) {
    const double seconds = double(time.toMSecsSinceEpoch()) / 1000.0;
    // Fixed notation without a precision is the shortest text that reads back to the same
    // double; unlike the general form it never switches to an exponent.
    char buffer[64];
    // to_chars writes no terminating zero, so the text's length comes from the end pointer.
    // Milliseconds in 64 bits leave at most 16 digits before the point, well within the buffer.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer)
                                        : QString::number(seconds, 'f', 3);
    // A whole second comes out bare: "1700000000" becomes "1700000000.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}
