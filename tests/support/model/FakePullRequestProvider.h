#pragma once

#include "pull_request_model/AuthenticationStatus.h"
#include "pull_request_model/PullRequestProvider.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

/// A scriptable PullRequestProvider. Each operation answers from what is set at the moment it
/// answers. An operation can be held: calls then wait until the test releases them (oldest
/// first) or their stop token is triggered (they then throw CancellationError), so that a test
/// can act while a refresh is suspended. Every call is counted and announced by requested().
class FakePullRequestProvider : public QObject, public PullRequestProvider {
    Q_OBJECT

public:
    enum class Operation { authentication, pullRequests, repositories };
    Q_ENUM(Operation)

    struct SearchCall {
        ReviewerScope reviewerScope;
        QSet<QString> repositories;
    };

    QString id() const override { return QStringLiteral("github"); }
    QString displayName() const override { return QStringLiteral("GitHub"); }
    QCoro::Task<AuthenticationStatus> authenticationStatus(std::stop_token stop) override;
    QCoro::Task<QList<RepositorySummary>> repositories(std::stop_token stop) override;
    QCoro::Task<QList<PullRequest>> pullRequests(ReviewerScope reviewerScope,
                                                 QSet<QString> repositories,
                                                 std::stop_token stop) override;

    void setAuthenticationStatus(AuthenticationStatus status) { m_status = std::move(status); }
    void setPullRequests(QList<PullRequest> pullRequests) {
        m_pullRequests = std::move(pullRequests);
        m_searchFailure.reset();
    }
    /// Makes the search throw ProviderError with `message`.
    void setSearchFailure(QString message) { m_searchFailure = std::move(message); }
    void setRepositoryList(QList<RepositorySummary> repositories) {
        m_repositories = std::move(repositories);
        m_listingFailure.reset();
    }
    void setListingFailure(QString message) { m_listingFailure = std::move(message); }

    /// While held, new calls of `operation` wait for release().
    void hold(Operation operation, bool held);
    /// Lets the oldest waiting call of `operation` answer; false when none waits.
    bool release(Operation operation);
    int waiting(Operation operation) const;

    int calls(Operation operation) const;
    QList<SearchCall> searchCalls() const { return m_searchCalls; }

Q_SIGNALS:
    void requested(FakePullRequestProvider::Operation operation);

private:
    class Gate;
    struct Lane {
        bool held = false;
        int calls = 0;
        QList<std::shared_ptr<Gate>> waiting;
    };

    /// Counts the call and, when the lane is held, waits; throws CancellationError when stopped.
    static QCoro::Task<void> pass(FakePullRequestProvider* self, Operation operation,
                                  std::stop_token stop);
    Lane& lane(Operation operation);
    const Lane& lane(Operation operation) const;

    AuthenticationStatus m_status = AuthenticationStatus::authenticated(QStringLiteral("octocat"));
    QList<PullRequest> m_pullRequests;
    std::optional<QString> m_searchFailure;
    QList<RepositorySummary> m_repositories;
    std::optional<QString> m_listingFailure;
    Lane m_lanes[3];
    QList<SearchCall> m_searchCalls;
};
