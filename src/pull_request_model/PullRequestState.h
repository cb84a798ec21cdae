#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <cstddef>
#include <optional>

/// Whether a pull request is still open or was closed, with or without merging.
enum class PullRequestState { open, closed, merged };

/// "open", "closed" or "merged".
QString rawValue(PullRequestState state);

/// Only the exact words "open", "closed" and "merged"; anything else gives no value.
template <> std::optional<PullRequestState> fromRawValue<PullRequestState>(const QString& raw);

size_t qHash(PullRequestState state, size_t seed = 0) noexcept;
