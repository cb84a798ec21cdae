#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <optional>

/// Hashes an optional field so that "absent" and every present value differ.
template <typename T> size_t qHashOptional(const std::optional<T>& value, size_t seed) noexcept {
    seed = qHashMulti(seed, value.has_value());
    if (value)
        seed = qHashMulti(seed, *value);
    return seed;
}
