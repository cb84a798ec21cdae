#pragma once

#include <QString>

#include <array>
#include <optional>

/// The case of `T` whose raw value is exactly `raw` (letter case included), or no value.
/// Each enumeration with raw values specialises this next to its declaration, e.g.
/// `fromRawValue<ReviewState>(u"approved"_s)`.
template <typename T> std::optional<T> fromRawValue(const QString& raw);

/// All cases of `T` in declaration order, for the enumerations that offer such a list
/// (e.g. `allCases<ReviewerScope>`). Each such enumeration specialises it next to its
/// declaration; the primary template is an empty list.
template <typename T> inline constexpr std::array<T, 0> allCases{};
