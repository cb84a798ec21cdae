#pragma once

#include "pull_request_model/PullRequestMergeability.h"
#include "pull_request_model/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// The Merge-ready filter's values, one per pull-request mergeability.
/// The raw value is at once the menu text, the stored settings value and the identity.
enum class MergeabilityFilter { mergeable, conflicting, unknown };

/// Every case in menu order.
template <>
inline constexpr std::array<MergeabilityFilter, 3> allCases<MergeabilityFilter>{
    MergeabilityFilter::mergeable, MergeabilityFilter::conflicting, MergeabilityFilter::unknown};

/// "Mergeable", "Conflicting", "Unknown".
QString rawValue(MergeabilityFilter value);

/// The identity of a value: its raw value.
inline QString id(MergeabilityFilter value) {
    return rawValue(value);
}

size_t qHash(MergeabilityFilter value, size_t seed = 0) noexcept;

/// The filter value of the same case.
MergeabilityFilter mergeabilityFilter(PullRequestMergeability mergeability);
