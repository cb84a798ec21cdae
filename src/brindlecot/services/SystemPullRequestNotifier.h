#pragma once

#include "brindlecot/services/PullRequestNotifying.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationRequest.h"

#include <QString>

#include <memory>

/// Posts pull-request notifications through the desktop's notification center. Holds nothing
/// but the center; each call asks it afresh.
class SystemPullRequestNotifier : public PullRequestNotifying {
public:
    explicit SystemPullRequestNotifier(std::shared_ptr<NotificationCenter> center);

    /// notDetermined stays notDetermined, denied stays denied; authorized, provisional and
    /// ephemeral are authorized.
    QCoro::Task<NotificationAuthorization> authorization() override;
    /// Asks for alerts and sounds (no badge).
    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<void> notifyUnblocked(PullRequest pullRequest) override;
    QCoro::Task<void> notifyNewPullRequest(PullRequest pullRequest) override;

    /// The request for one pull request: identifier "<kind>-<storage key>-<updatedAt as seconds
    /// since 1970, shortest round-tripping decimal, always with a fraction (".0")>", the title,
    /// `subtitle`, no body, the default sound, thread "brindlecot.pull-requests", and user info
    /// "pullRequestURL" = the address as text. The same kind, pull request and update time
    /// always give the same identifier, so posting again replaces the earlier notification.
    static NotificationRequest request(const PullRequest& pullRequest, const QString& kind,
                                       const QString& subtitle);

    /// Seconds since 1970 as the shortest decimal that reads back to the same double, with a
    /// fractional part always present ("1700000000.0", "1700000000.25").
    static QString secondsText(const QDateTime& time);

private:
    std::shared_ptr<NotificationCenter> m_center;
};
