#pragma once

#include "pull_request_model/AuthenticationStatus.h"
#include "pull_request_model/PullRequest.h"
#include "pull_request_model/RepositorySummary.h"
#include "pull_request_model/ReviewerScope.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <stop_token>

/// A source of pull requests; the seam between the menu model and a service.
class PullRequestProvider {
public:
    virtual ~PullRequestProvider() = default;

    /// Short stable identifier ("github").
    virtual QString id() const = 0;
    /// The provider's name for people ("GitHub").
    virtual QString displayName() const = 0;

    /// Never throws (except CancellationError when stopped): every problem is a
    /// `notAuthenticated` or `unavailable` value with a message fit to show.
    virtual QCoro::Task<AuthenticationStatus> authenticationStatus(std::stop_token stop) = 0;

    /// The repositories the user may choose from; throws ProviderError (or another
    /// exception whose what() is fit to show) on failure, CancellationError when stopped.
    virtual QCoro::Task<QList<RepositorySummary>> repositories(std::stop_token stop) = 0;

    /// Open pull requests of exactly the given repositories (full names), limited to the
    /// signed-in user's review requests for `myself`. An empty set gives an empty list. The
    /// list may hold one pull request more than once and is in the provider's order.
    virtual QCoro::Task<QList<PullRequest>>
    pullRequests(ReviewerScope reviewerScope, QSet<QString> repositories, std::stop_token stop) = 0;
};
