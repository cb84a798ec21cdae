#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <memory>
#include <stop_token>

/// Where the menu model reads the time and waits. The model's refresh times come from
/// now(); its polling interval and its short scheduling waits go through sleep(), so a test
/// can drive them without waiting in real time.
class MenuModelClock {
public:
    virtual ~MenuModelClock() = default;

    /// The current point in time, in UTC.
    virtual QDateTime now() const = 0;

    /// Suspends for `duration` as measured by a clock that keeps counting while the
    /// computer is suspended. Throws CancellationError when `stop` is requested before or
    /// during the wait. The returned coroutine must not touch the clock object after it
    /// first suspends, so that the clock may go away while a sleep is pending.
    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop) = 0;

    /// The system's clock: UTC wall time, and sleeps on CLOCK_BOOTTIME.
    static std::shared_ptr<MenuModelClock> system();
};
