#pragma once

#include "brindlecot/model/MenuModelClock.h"

/// The real clock: wall time from the system, and sleeps that count time spent in system
/// suspend (a timerfd on CLOCK_BOOTTIME), so that a polling interval that spans a
/// suspend ends on time after resume instead of restarting its count. Falls back to a
/// precise monotonic timer when the boot-time clock cannot be used.
class SystemMenuModelClock : public MenuModelClock {
public:
    QDateTime now() const override;
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop) override;
};
