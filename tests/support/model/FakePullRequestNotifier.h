#pragma once

#include "brindlecot/services/PullRequestNotifying.h"
#include "pull_request_model/PullRequestID.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

/// A scriptable PullRequestNotifying: a permission state, what a permission request answers
/// (or a failure), failures for posting, and a record of every call and post in order.
/// The permission state can be held so that a test controls when the set-up task ends.
class FakePullRequestNotifier : public QObject, public PullRequestNotifying {
    Q_OBJECT

public:
    struct Post {
        QString kind; ///< "unblocked" or "new"
        PullRequestID id;

        friend bool operator==(const Post&, const Post&) = default;
    };

    QCoro::Task<NotificationAuthorization> authorization() override;
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<void> notifyUnblocked(PullRequest pullRequest) override;
    QCoro::Task<void> notifyNewPullRequest(PullRequest pullRequest) override;

    void setAuthorization(NotificationAuthorization authorization) {
        m_authorization = authorization;
    }
    /// What requestAuthorization() answers; a granted request also makes the state authorized,
    /// a refused one denied.
    void setRequestAnswer(bool granted) { m_requestAnswer = granted; }
    /// Makes requestAuthorization() throw NotificationCenterError with `message`.
    void setRequestFailure(std::optional<QString> message) {
        m_requestFailure = std::move(message);
    }
    /// Makes every post of `kind` throw NotificationCenterError with `message`.
    void setPostFailure(const QString& kind, std::optional<QString> message);

    /// While held, authorization() waits until releaseAuthorization().
    void holdAuthorization(bool held) { m_holdAuthorization = held; }
    void releaseAuthorization();

    int authorizationCalls() const { return m_authorizationCalls; }
    int requestCalls() const { return m_requestCalls; }
    QList<Post> posts() const { return m_posts; }
    /// Posts that were attempted, also the failed ones.
    int attempts() const { return m_attempts; }

Q_SIGNALS:
    void authorizationReleased();
    void posted();

private:
    QCoro::Task<void> post(QString kind, PullRequest pullRequest);

    NotificationAuthorization m_authorization = NotificationAuthorization::notDetermined;
    bool m_requestAnswer = true;
    std::optional<QString> m_requestFailure;
    std::optional<QString> m_unblockedFailure;
    std::optional<QString> m_newFailure;
    bool m_holdAuthorization = false;
    int m_authorizationCalls = 0;
    int m_requestCalls = 0;
    int m_attempts = 0;
    QList<Post> m_posts;
};
