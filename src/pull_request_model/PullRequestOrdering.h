#pragma once

#include "pull_request_model/PullRequest.h"

#include <QStringView>

#include <compare>

/// The one order in which pull requests are listed: open, merged, closed; then passing
/// checks first; then review state (none, pending, commented, approved, changes requested);
/// then the most recent update first; then the storage key as text. Total over records
/// with different storage keys.
class PullRequestOrdering {
public:
    /// Strict weak ordering: true when `a` is listed before `b`; never true for a record
    /// and itself (or another with the same key, update time and storage key).
    static bool areInIncreasingOrder(const PullRequest& a, const PullRequest& b);

    /// Compares two texts by Unicode scalar values (not UTF-16 code units), which is how
    /// storage keys break the last tie.
    static std::strong_ordering compareByScalarValues(QStringView a, QStringView b) noexcept;

private:
    friend class StackBuilder;

    struct SortKey {
        int stateRank = 0;
        int checksRank = 0;
        int reviewRank = 0;

        friend auto operator<=>(const SortKey&, const SortKey&) = default;
    };

    static SortKey sortKey(const PullRequest& pullRequest);
};
