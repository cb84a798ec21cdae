#pragma once

#include <cstddef>

/// Which kinds of review a pull request has received. The fields are stored (and hashed,
/// and written) in declaration order; the four-argument constructor takes them in a
/// different order, each argument landing in the field of the same name.
struct ReviewActivity {
    bool hasApproval = false;
    bool hasChangesRequested = false;
    bool hasCommentedReview = false;
    bool hasSubmittedReview = false;

    ReviewActivity() = default;
    ReviewActivity(bool hasApproval, bool hasChangesRequested, bool hasSubmittedReview,
                   bool hasCommentedReview)
        : hasApproval(hasApproval)
        , hasChangesRequested(hasChangesRequested)
        , hasCommentedReview(hasCommentedReview)
        , hasSubmittedReview(hasSubmittedReview) {}

    friend bool operator==(const ReviewActivity&, const ReviewActivity&) = default;
};

size_t qHash(const ReviewActivity& activity, size_t seed = 0) noexcept;
