#pragma once

#include "pull_request_model/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// Which kinds of pull request the Status filter lets through: open ones and drafts.
/// The raw value is at once the menu text, the stored settings value and the identity.
enum class StatusFilter { open, draft };

/// Every case in menu order.
template <>
inline constexpr std::array<StatusFilter, 2> allCases<StatusFilter>{StatusFilter::open,
                                                                    StatusFilter::draft};

/// "Open", "Draft".
QString rawValue(StatusFilter value);

/// The identity of a value: its raw value.
inline QString id(StatusFilter value) {
    return rawValue(value);
}

size_t qHash(StatusFilter value, size_t seed = 0) noexcept;
