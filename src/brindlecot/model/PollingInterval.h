#pragma once

#include "pull_request_model/RawValue.h"

#include <QtGlobal>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

/// How often the list refreshes on its own. The raw value is the interval in seconds, which
/// is also its identity and its stored settings value.
enum class PollingInterval { oneMinute, fiveMinutes, thirtyMinutes, oneHour };

/// Every case in menu order.
template <>
inline constexpr std::array<PollingInterval, 4> allCases<PollingInterval>{
    PollingInterval::oneMinute, PollingInterval::fiveMinutes, PollingInterval::thirtyMinutes,
    PollingInterval::oneHour};

/// The interval used when nothing (or an unknown number) is stored.
inline constexpr PollingInterval defaultPollingInterval = PollingInterval::fiveMinutes;

/// 60, 300, 1800 or 3600.
qint64 rawValue(PollingInterval interval);

/// Only the four exact numbers of seconds; 120 or 0 gives no value.
std::optional<PollingInterval> pollingIntervalFromRawValue(qint64 seconds);

/// The identity of a value: its raw value.
inline qint64 id(PollingInterval interval) {
    return rawValue(interval);
}

/// The interval as a duration.
inline std::chrono::seconds duration(PollingInterval interval) {
    return std::chrono::seconds(rawValue(interval));
}

size_t qHash(PollingInterval interval, size_t seed = 0) noexcept;
