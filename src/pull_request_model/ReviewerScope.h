#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// Whose review requests limit a search: only the signed-in user's (`myself`) or nobody's (`any`).
enum class ReviewerScope { myself, any };

template <>
inline constexpr std::array<ReviewerScope, 2> allCases<ReviewerScope>{ReviewerScope::myself,
                                                                      ReviewerScope::any};

/// "myself" or "any".
QString rawValue(ReviewerScope scope);

size_t qHash(ReviewerScope scope, size_t seed = 0) noexcept;
