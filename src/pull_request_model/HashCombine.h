#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <optional>

// Helpers for hashing the kit's records field by field, in stored order.

/// Hashes an optional so that "absent" and every present value differ.
template <typename T> size_t qHashOptional(const std::optional<T>& value, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, value.has_value());
    if (value)
        seed = combine(seed, *value);
    return seed;
}
