#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// Review activity that the Reviews filter matches.
/// The raw value is at once the menu text, the stored settings value and the identity.
enum class ReviewFilter { approved, changesRequested, commented, none };

/// Every case in menu order.
template <>
inline constexpr std::array<ReviewFilter, 4> allCases<ReviewFilter>{
    ReviewFilter::approved, ReviewFilter::changesRequested, ReviewFilter::commented,
    ReviewFilter::none};

/// "Approved", "Changes Requested", "Commented", "None".
QString rawValue(ReviewFilter value);

/// The identity of a value: its raw value.
inline QString id(ReviewFilter value) {
    return rawValue(value);
}

size_t qHash(ReviewFilter value, size_t seed = 0) noexcept;
