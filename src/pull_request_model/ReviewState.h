#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <cstddef>
#include <optional>

/// The summary review state of a pull request.
enum class ReviewState { none, pending, approved, commented, changesRequested };

/// The case name: "none", "pending", "approved", "commented", "changesRequested".
QString rawValue(ReviewState state);

/// Only the exact case names; anything else (other letter case included) gives no value.
template <> std::optional<ReviewState> fromRawValue<ReviewState>(const QString& raw);

size_t qHash(ReviewState state, size_t seed = 0) noexcept;
