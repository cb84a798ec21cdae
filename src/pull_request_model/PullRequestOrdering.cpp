#include "pull_request_model/PullRequestOrdering.h"

#include <algorithm>

namespace {

int stateRank(PullRequestState state) {
    switch (state) {
    case PullRequestState::open:
        return 0;
    case PullRequestState::merged:
        return 1;
    case PullRequestState::closed:
        return 2;
    }
    return 2;
}

/// Commented sorts before approved on purpose: it still needs the author's attention.
int reviewRank(ReviewState state) {
    switch (state) {
    case ReviewState::none:
        return 0;
    case ReviewState::pending:
        return 1;
    case ReviewState::commented:
        return 2;
    case ReviewState::approved:
        return 3;
    case ReviewState::changesRequested:
        return 4;
    }
    return 4;
}

/// Maps a UTF-16 code unit so that comparing mapped units orders by scalar value: surrogates
/// (above U+FFFF once combined) move above the BMP characters that follow them in UTF-16.
char16_t scalarOrderUnit(char16_t unit) {
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

} // namespace

PullRequestOrdering::SortKey PullRequestOrdering::sortKey(const PullRequest& pullRequest) {
    return SortKey{stateRank(pullRequest.state()), pullRequest.allChecksPass() ? 0 : 1,
                   reviewRank(pullRequest.reviewState())};
}

std::strong_ordering PullRequestOrdering::compareByScalarValues(QStringView a,
                                                                QStringView b) noexcept {
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* left = a.utf16();
    const char16_t* right = b.utf16();
    for (qsizetype i = 0; i < common; ++i) {
        if (left[i] != right[i])
            return scalarOrderUnit(left[i]) <=> scalarOrderUnit(right[i]);
    }
    return a.size() <=> b.size();
}

bool PullRequestOrdering::areInIncreasingOrder(const PullRequest& a, const PullRequest& b) {
    const SortKey keyA = sortKey(a);
    const SortKey keyB = sortKey(b);
    if (keyA != keyB)
        return keyA < keyB;
    if (a.updatedAt() != b.updatedAt())
        return a.updatedAt() > b.updatedAt();
    return compareByScalarValues(a.id().storageKey(), b.id().storageKey()) < 0;
}
