/*
 * Answers permission questions and records posts from values that a test sets beforehand. Both
 * notify methods go through post(), which counts the attempt, then either throws the failure set
 * for that kind or records the post and emits posted(). Calls are counted before anything can wait
 * or throw.
 */
#include "support/model/FakePullRequestNotifier.h"

#include "platform/NotificationCenterError.h"

#include <QCoroSignal>

QCoro::Task<NotificationAuthorization> FakePullRequestNotifier::authorization() {
    ++m_authorizationCalls;
    if (m_holdAuthorization)
        co_await qCoro(this, &FakePullRequestNotifier::authorizationReleased);
    // Read after the wait, so a state set while the call was held is the one it returns.
    const NotificationAuthorization authorization = m_authorization;
    co_return authorization;
}

void FakePullRequestNotifier::releaseAuthorization() {
    // Cleared before the signal, so code that resumes and asks again isn't held.
    // holdAuthorization(false) emits nothing and leaves calls already waiting where they are.
    m_holdAuthorization = false;
    Q_EMIT authorizationReleased();
}

QCoro::Task<bool> FakePullRequestNotifier::requestAuthorization() {
    ++m_requestCalls;
    // A failure leaves m_authorization as it was.
    if (m_requestFailure)
        throw NotificationCenterError(*m_requestFailure);
    m_authorization =
        m_requestAnswer ? NotificationAuthorization::authorized : NotificationAuthorization::denied;
    co_return m_requestAnswer;
}

void FakePullRequestNotifier::setPostFailure(const QString& kind, std::optional<QString> message) {
    if (kind == QLatin1String("unblocked"))
        m_unblockedFailure = std::move(message);
    else
        m_newFailure = std::move(message);
}

QCoro::Task<void> FakePullRequestNotifier::post(QString kind, PullRequest pullRequest) {
    ++m_attempts;
    // Any kind other than "unblocked" uses the failure for new pull requests.
    const std::optional<QString>& failure =
        kind == QLatin1String("unblocked") ? m_unblockedFailure : m_newFailure;
    if (failure)
        throw NotificationCenterError(*failure);
    m_posts.append(Post{kind, pullRequest.id()});
    Q_EMIT posted();
    co_return;
}

QCoro::Task<void> FakePullRequestNotifier::notifyUnblocked(PullRequest pullRequest) {
    return post(QStringLiteral("unblocked"), std::move(pullRequest));
}

QCoro::Task<void> FakePullRequestNotifier::notifyNewPullRequest(PullRequest pullRequest) {
    return post(QStringLiteral("new"), std::move(pullRequest));
}
