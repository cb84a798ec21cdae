/*
 * Converts between intervals and seconds; the reverse lookup scans the same switch, so both
 * directions agree.
 */
#include "brindlecot/model/PollingInterval.h"

#include <QHashFunctions>

qint64 rawValue(PollingInterval interval) {
    switch (interval) {
    case PollingInterval::oneMinute:
        return 60;
    case PollingInterval::fiveMinutes:
        return 300;
    case PollingInterval::thirtyMinutes:
        return 1800;
    case PollingInterval::oneHour:
        return 3600;
    }
    // Reached only by a value cast from outside the enum; the number equals that of
    // defaultPollingInterval.
    return 300;
}

std::optional<PollingInterval> pollingIntervalFromRawValue(qint64 seconds) {
    for (PollingInterval interval : allCases<PollingInterval>) {
        if (rawValue(interval) == seconds)
            return interval;
    }
    return std::nullopt;
}

size_t qHash(PollingInterval interval, size_t seed) noexcept {
    return ::qHash(static_cast<int>(interval), seed);
}
