/*
 * Supplies the current UTC time and a cancellable coroutine sleep. A sleep arms either a boot-time
 * timerfd or a QTimer; an expiry and a stop request both end in the same WakeUp, whose signal
 * resumes the coroutine. These wake-ups arrive through the Qt event loop, so the sleeping thread
 * must run one.
 */
#include "brindlecot/model/SystemMenuModelClock.h"

#include "brindlecot/model/WakeUp.h"
#include "pull_request_model/CancellationError.h"

#include <QCoroSignal>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <memory>

namespace {

/// Owns one timerfd and closes it with the frame that waits on it.
class BootTimeTimer {
public:
    BootTimeTimer()
        : m_fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {}
    ~BootTimeTimer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BootTimeTimer(const BootTimeTimer&) = delete;
    BootTimeTimer& operator=(const BootTimeTimer&) = delete;

    int fd() const { return m_fd; }

    // Arms one expiry relative to now: 1,500 ms becomes tv_sec 1 and tv_nsec 500,000,000. The
    // interval stays zero, so the timer does not repeat.
    bool arm(std::chrono::milliseconds duration) {
        const auto nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
        return ::timerfd_settime(m_fd, 0, &spec, nullptr) == 0;
    }

private:
    int m_fd = -1;
};

} // namespace

std::shared_ptr<MenuModelClock> MenuModelClock::system() {
    return std::make_shared<SystemMenuModelClock>();
}

QDateTime SystemMenuModelClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> SystemMenuModelClock::sleep(std::chrono::milliseconds duration,
                                              std::stop_token stop) {
    throwIfCancelled(stop);
    // Everything the wait needs belongs to this frame, so the clock may go away meanwhile.
    auto wake = std::make_unique<WakeUp>();
    WakeUp* rawWake = wake.get();
    auto bootTimer = std::make_unique<BootTimeTimer>();
    // Declared after bootTimer so that it is destroyed first, while the descriptor it watches is
    // still open.
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> fallback;
    // A zero it_value would disarm the timerfd instead of firing it.
    if (duration > std::chrono::milliseconds::zero() && bootTimer->fd() >= 0 &&
        bootTimer->arm(duration)) {
        notifier = std::make_unique<QSocketNotifier>(bootTimer->fd(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, rawWake, &WakeUp::wake);
    } else {
        fallback = std::make_unique<QTimer>();
        fallback->setSingleShot(true);
        fallback->setTimerType(Qt::PreciseTimer);
        QObject::connect(fallback.get(), &QTimer::timeout, rawWake, &WakeUp::wake);
        fallback->start(std::max(duration, std::chrono::milliseconds::zero()));
    }
    // A stop may be requested on another thread, so the callback only queues the wake-up. Being
    // declared last, it is unregistered before the WakeUp it points to is destroyed.
    std::stop_callback onStop(stop, [rawWake] { rawWake->wakeLater(); });
    if (!rawWake->isWoken())
        co_await qCoro(rawWake, &WakeUp::woken);
    // The expired timerfd is not read and so stays readable, which would keep an enabled notifier
    // firing.
    if (notifier)
        notifier->setEnabled(false);
    // The wake-up does not carry its cause, so the token decides whether the sleep ended normally
    // or was cancelled.
    throwIfCancelled(stop);
}
