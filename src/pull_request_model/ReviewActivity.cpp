/*
 * Hashes all four flags in declaration order, the same fields that equality compares.
 */
#include "pull_request_model/ReviewActivity.h"

#include <QHashFunctions>

size_t qHash(const ReviewActivity& activity, size_t seed) noexcept {
    return qHashMulti(seed, activity.hasApproval, activity.hasChangesRequested,
                      activity.hasCommentedReview, activity.hasSubmittedReview);
}
