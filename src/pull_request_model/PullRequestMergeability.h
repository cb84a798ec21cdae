#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// Whether a pull request merges cleanly into its base.
enum class PullRequestMergeability { mergeable, conflicting, unknown };

template <>
inline constexpr std::array<PullRequestMergeability, 3> allCases<PullRequestMergeability>{
    PullRequestMergeability::mergeable, PullRequestMergeability::conflicting,
    PullRequestMergeability::unknown};

/// "mergeable", "conflicting" or "unknown".
QString rawValue(PullRequestMergeability mergeability);

size_t qHash(PullRequestMergeability mergeability, size_t seed = 0) noexcept;
