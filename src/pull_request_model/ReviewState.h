#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// The summary review state of a pull request.
enum class ReviewState { none, pending, approved, commented, changesRequested };

template <>
inline constexpr std::array<ReviewState, 5> allCases<ReviewState>{
    ReviewState::none, ReviewState::pending, ReviewState::approved, ReviewState::commented,
    ReviewState::changesRequested};

/// The case name: "none", "pending", "approved", "commented", "changesRequested".
QString rawValue(ReviewState state);

size_t qHash(ReviewState state, size_t seed = 0) noexcept;
