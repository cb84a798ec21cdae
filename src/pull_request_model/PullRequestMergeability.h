#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <cstddef>
#include <optional>

/// Whether a pull request merges cleanly into its base.
enum class PullRequestMergeability { mergeable, conflicting, unknown };

/// "mergeable", "conflicting" or "unknown".
QString rawValue(PullRequestMergeability mergeability);

/// Only the exact three words; any other word gives no value (it does not become `unknown`).
template <>
std::optional<PullRequestMergeability> fromRawValue<PullRequestMergeability>(const QString& raw);

size_t qHash(PullRequestMergeability mergeability, size_t seed = 0) noexcept;
