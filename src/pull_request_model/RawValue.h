#pragma once

#include <QString>

#include <array>
#include <optional>

/// All cases of `T` in declaration order, for the enumerations that offer such a list
/// (e.g. `allCases<ReviewerScope>`). Each such enumeration specialises it next to its
/// declaration; the primary template is an empty list.
template <typename T> inline constexpr std::array<T, 0> allCases{};

/// The case of `T` whose `rawValue()` is exactly `raw` (letter case included), or no value,
/// e.g. `fromRawValue<ReviewState>(u"approved"_s)`. `T` must list its cases in `allCases`.
template <typename T> std::optional<T> fromRawValue(const QString& raw) {
    static_assert(!allCases<T>.empty(), "fromRawValue() reads the cases from allCases");
    for (const T value : allCases<T>) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}
