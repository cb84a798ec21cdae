#pragma once

#include "brindlecot/services/NotificationAuthorization.h"
#include "pull_request_model/PullRequest.h"

#include <QCoroTask>

/// The menu model's way to the desktop's notifications: permission, and one notification per
/// announced pull request. The model decides what to post; implementations only post it.
class PullRequestNotifying {
public:
    virtual ~PullRequestNotifying() = default;

    /// The current permission state; never throws.
    virtual QCoro::Task<NotificationAuthorization> authorization() = 0;
    /// Asks for permission to show alerts and play sounds; true when granted. Throws the
    /// platform's error (NotificationCenterError) when the request itself fails.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    /// Posts the "unblocked" notification of `pullRequest`; throws the platform's error on failure.
    virtual QCoro::Task<void> notifyUnblocked(PullRequest pullRequest) = 0;
    /// Posts the "new" notification of `pullRequest`; throws the platform's error on failure.
    virtual QCoro::Task<void> notifyNewPullRequest(PullRequest pullRequest) = 0;
};
