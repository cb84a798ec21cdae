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
#include <QtGlobal>
#include <QUrl>

#include <cstddef>
#include <memory>
#include <optional>

/// The one record of a pull request that the whole system passes around. Immutable: every
/// field is set by the constructor (or by reading its JSON form, see JsonCoding.h).
/// Equal and hashed by all sixteen stored fields.
class PullRequest {
public:
    /// An empty record (no identity, invalid dates); only there so that containers can
    /// hold the type. Real records always come from the seventeen-argument constructor.
    PullRequest();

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
    static ReviewActivity deriveReviewActivity(ReviewState reviewState,
                                               const ProgressCount& reviews);

    // Stored fields, in stored order.
    const PullRequestID& id() const { return d->id; }
    const QString& title() const { return d->title; }
    /// Parsed on each call from the encoded text that is kept (a parsed URL takes several
    /// times the memory, and a list holds thousands of records), or rebuilt from the identity
    /// when it is the pull request's usual page (see usualPage()).
    QUrl url() const;
    const QString& author() const { return d->author; }
    const std::optional<QDateTime>& createdAt() const { return d->createdAt; }
    const QDateTime& updatedAt() const { return d->updatedAt; }
    PullRequestState state() const { return d->state; }
    bool isDraft() const { return d->isDraft; }
    PullRequestMergeability mergeability() const { return d->mergeability; }
    const BranchReference& head() const { return d->head; }
    const BranchReference& base() const { return d->base; }
    ReviewState reviewState() const { return d->reviewState; }
    const ReviewActivity& reviewActivity() const { return d->reviewActivity; }
    const ProgressCount& reviews() const { return d->reviews; }
    std::optional<qint64> requiredApprovingReviewCount() const {
        return d->requiredApprovingReviewCount;
    }
    const ProgressCount& checks() const { return d->checks; }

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

    friend bool operator==(const PullRequest& a, const PullRequest& b) {
        return a.d == b.d || *a.d == *b.d;
    }
    friend size_t qHash(const PullRequest& pullRequest, size_t seed) noexcept;

private:
    struct Data {
        PullRequestID id;
        QString title;
        /// The URL's fully encoded form, left empty when it is usualPage(id).
        QString url;
        bool urlIsUsualPage = false;
        QString author;
        std::optional<QDateTime> createdAt;
        QDateTime updatedAt;
        PullRequestState state = PullRequestState::open;
        bool isDraft = false;
        PullRequestMergeability mergeability = PullRequestMergeability::unknown;
        BranchReference head;
        BranchReference base;
        ReviewState reviewState = ReviewState::none;
        ReviewActivity reviewActivity;
        ProgressCount reviews;
        std::optional<qint64> requiredApprovingReviewCount;
        ProgressCount checks;

        friend bool operator==(const Data&, const Data&) = default;
    };

    static std::shared_ptr<const Data> emptyData();
    /// "https://<host>/<repository>/pull/<number>", the page that nearly every record's URL is.
    static QString usualPage(const PullRequestID& id);
    static QString usualPath(const PullRequestID& id);
    /// Whether `url` is exactly usualPage(id), so that usualPage(id) gives it back.
    static bool isUsualPage(const QUrl& url, const PullRequestID& id);

    // Shared and never changed after construction, so copies (rows, lists, snapshots) cost
    // one reference count and records may be handed between threads.
    std::shared_ptr<const Data> d;
};

size_t qHash(const PullRequest& pullRequest, size_t seed = 0) noexcept;
