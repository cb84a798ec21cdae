#include "pull_request_model/AsyncSleep.h"

#include "pull_request_model/CancellationError.h"

#include <QMetaObject>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace {

/// Resumes the awaiting coroutine on the timer's next timeout. The slot takes no arguments
/// on purpose: binding timeout()'s private-signal argument (as a generic signal awaiter
/// does) is undefined behaviour that the sanitizers report.
struct TimeoutAwaiter {
    QTimer* timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QObject::connect(
            timer, &QTimer::timeout, timer, [handle] { handle.resume(); },
            Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token stop) {
    throwIfCancelled(stop);
    // The timer belongs to this frame alone, so destroying whoever started the sleep never
    // leaves the frame waiting for a timer that is gone.
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::max(duration, std::chrono::milliseconds::zero()));
    QTimer* raw = timer.get();
    std::stop_callback wake(stop, [raw] {
        // Queued with the timer as context: safe from any thread, dropped if the timer is gone.
        QMetaObject::invokeMethod(
            raw, [raw] { raw->start(0); }, Qt::QueuedConnection);
    });
    timer->start();
    co_await TimeoutAwaiter{raw};
    throwIfCancelled(stop);
}
