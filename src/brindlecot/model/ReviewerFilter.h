#pragma once

#include "pull_request_model/RawValue.h"
#include "pull_request_model/ReviewerScope.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// Whose review requests the search is limited to.
/// The raw value is at once the menu text, the stored settings value and the identity.
enum class ReviewerFilter { myself, any };

/// Every case in menu order.
template <>
inline constexpr std::array<ReviewerFilter, 2> allCases<ReviewerFilter>{ReviewerFilter::myself,
                                                                        ReviewerFilter::any};

/// "Myself", "Any".
QString rawValue(ReviewerFilter value);

/// The identity of a value: its raw value.
inline QString id(ReviewerFilter value) {
    return rawValue(value);
}

size_t qHash(ReviewerFilter value, size_t seed = 0) noexcept;

/// The search scope the filter selects: `myself` gives `myself`, `any` gives `any`.
ReviewerScope reviewerScope(ReviewerFilter filter);
