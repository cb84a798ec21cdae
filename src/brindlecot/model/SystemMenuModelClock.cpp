#include "brindlecot/model/SystemMenuModelClock.h"

#include "pull_request_model/AsyncSleep.h"
#include "pull_request_model/CancellationError.h"

#include <QCoroSignal>
#include <QMetaObject>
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
        : m_fd(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
    {
    }
    ~BootTimeTimer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BootTimeTimer(const BootTimeTimer&) = delete;
    BootTimeTimer& operator=(const BootTimeTimer&) = delete;

    int fd() const { return m_fd; }

    bool arm(std::chrono::milliseconds duration)
    {
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
        return ::timerfd_settime(m_fd, 0, &spec, nullptr) == 0;
    }

private:
    int m_fd = -1;
};

} // namespace

std::shared_ptr<MenuModelClock> MenuModelClock::system()
{
    return std::make_shared<SystemMenuModelClock>();
}

QDateTime SystemMenuModelClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> SystemMenuModelClock::sleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    throwIfCancelled(stop);
    auto bootTimer = std::make_unique<BootTimeTimer>();
    // A zero it_value would disarm the timerfd instead of firing it.
    if (duration <= std::chrono::milliseconds::zero() || bootTimer->fd() < 0
        || !bootTimer->arm(duration)) {
        co_await sleepFor(duration, stop);
        co_return;
    }

    // One wake-up object for both the expiry and a stop request, owned by this frame.
    auto wake = std::make_unique<QTimer>();
    wake->setSingleShot(true);
    QTimer* rawWake = wake.get();
    auto notifier = std::make_unique<QSocketNotifier>(bootTimer->fd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, rawWake, [rawWake] {
        rawWake->start(0);
    });
    std::stop_callback onStop(stop, [rawWake] {
        QMetaObject::invokeMethod(rawWake, [rawWake] { rawWake->start(0); }, Qt::QueuedConnection);
    });
    co_await qCoro(rawWake, &QTimer::timeout);
    notifier->setEnabled(false);
    throwIfCancelled(stop);
}
