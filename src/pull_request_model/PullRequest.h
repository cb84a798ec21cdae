#pragma once

#include "pull_request_model/BranchReference.h"
#include "pull_request_model/ProgressCount.h"
#include "pull_request_model/PullRequestID.h"
#include "pull_request_model/PullRequestMergeability.h"
#include "pull_request_model/PullRequestState.h"
#include "pull_request_model/ReviewActivity.h"
#include "pull_request_model/ReviewState.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <cstddef>
#include <optional>

/// The one record of a pull request that the whole system passes around. Immutable: every
/// field is set by the constructor (or by reading its JSON form, see JsonCoding.h).
/// Equal and hashed by all sixteen stored fields.
class PullRequest {
public:
    /// An empty record (no identity, invalid dates); only there so that containers can
    /// hold the type. Real records always come from the seventeen-argument constructor.
    PullRequest() = default;

    /// Stores every argument unchanged, except:
    /// - `mergeability` absent: `conflicting` when `hasMergeConflict`, else `mergeable`
    ///   (`hasMergeConflict` is not stored; an explicit mergeability always wins);
    /// - `reviewActivity` absent: derived from `reviewState` and `reviews` by
    ///   deriveReviewActivity(). A given activity is stored even when it disagrees.
    PullRequest(PullRequestID id, QString title, QUrl url, QString author, QDateTime updatedAt,
                std::optional<QDateTime> createdAt, PullRequestState state, bool isDraft,
                bool hasMergeConflict, std::optional<PullRequestMergeability> mergeability,
                BranchReference head, BranchReference base, ReviewState reviewState,
                ProgressCount reviews, ProgressCount checks,
                std::optional<ReviewActivity> reviewActivity,
                std::optional<qint64> requiredApprovingReviewCount);

    /// The activity implied by a review state and review count: approval, changes requested
    /// and comment follow the state; submitted when any review completed or the state is
    /// approved, commented or changesRequested.
    static ReviewActivity deriveReviewActivity(ReviewState reviewState, const ProgressCount& reviews);

    // Stored fields, in stored order.
    const PullRequestID& id() const { return m_id; }
    const QString& title() const { return m_title; }
    const QUrl& url() const { return m_url; }
    const QString& author() const { return m_author; }
    const std::optional<QDateTime>& createdAt() const { return m_createdAt; }
    const QDateTime& updatedAt() const { return m_updatedAt; }
    PullRequestState state() const { return m_state; }
    bool isDraft() const { return m_isDraft; }
    PullRequestMergeability mergeability() const { return m_mergeability; }
    const BranchReference& head() const { return m_head; }
    const BranchReference& base() const { return m_base; }
    ReviewState reviewState() const { return m_reviewState; }
    const ReviewActivity& reviewActivity() const { return m_reviewActivity; }
    const ProgressCount& reviews() const { return m_reviews; }
    std::optional<qint64> requiredApprovingReviewCount() const { return m_requiredApprovingReviewCount; }
    const ProgressCount& checks() const { return m_checks; }

    // Derived, computed on each call.

    /// Mergeability is `conflicting`.
    bool hasMergeConflict() const;
    /// True with no checks at all (total 0); otherwise all of them completed. Failures are
    /// not looked at.
    bool allChecksPass() const;
    /// Conflicting, or changes requested, or any failed check.
    bool isBlocked() const;
    /// Open, not a draft, `mergeable` (unknown is not enough), no changes requested and
    /// all checks pass. Not the negation of isBlocked(): a record may be neither.
    bool isUnblocked() const;
    /// Last non-empty component of `id.repository` split at "/"; the repository text itself
    /// when it has none (so "" stays "" and "/" stays "/").
    QString repositoryName() const;
    /// "completed/total", or "completed/required/total" when a required count is known
    /// (0 included).
    QString reviewCountLabel() const;
    /// "Completed/Total Reviewers" or "Completed/Required/Total Reviewers", matching
    /// reviewCountLabel().
    QString reviewCountTooltip() const;

    friend bool operator==(const PullRequest&, const PullRequest&) = default;

private:
    PullRequestID m_id;
    QString m_title;
    QUrl m_url;
    QString m_author;
    std::optional<QDateTime> m_createdAt;
    QDateTime m_updatedAt;
    PullRequestState m_state = PullRequestState::open;
    bool m_isDraft = false;
    PullRequestMergeability m_mergeability = PullRequestMergeability::unknown;
    BranchReference m_head;
    BranchReference m_base;
    ReviewState m_reviewState = ReviewState::none;
    ReviewActivity m_reviewActivity;
    ProgressCount m_reviews;
    std::optional<qint64> m_requiredApprovingReviewCount;
    ProgressCount m_checks;
};

size_t qHash(const PullRequest& pullRequest, size_t seed = 0) noexcept;
