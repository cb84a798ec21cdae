#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// Whether a pull request is still open or was closed, with or without merging.
enum class PullRequestState { open, closed, merged };

template <>
inline constexpr std::array<PullRequestState, 3> allCases<PullRequestState>{
    PullRequestState::open, PullRequestState::closed, PullRequestState::merged};

/// "open", "closed" or "merged".
QString rawValue(PullRequestState state);

size_t qHash(PullRequestState state, size_t seed = 0) noexcept;
