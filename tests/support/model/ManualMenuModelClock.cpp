/*
 * Suspends sleeping coroutines until a test moves the time forward. sleep() registers a Sleeper
 * with its end time and waits on its own WakeUp; advance() moves m_now and wakes the sleepers that
 * are due. setNow() changes the time but wakes nobody until the next advance().
 */
#include "support/model/ManualMenuModelClock.h"

#include "pull_request_model/CancellationError.h"

#include <QCoroSignal>

#include <memory>

ManualMenuModelClock::ManualMenuModelClock(QDateTime start)
    : m_now(std::move(start)) {}

QCoro::Task<void> ManualMenuModelClock::sleep(std::chrono::milliseconds duration,
                                              std::stop_token stop) {
    // A sleep whose token is already stopped throws here and is neither counted nor announced.
    throwIfCancelled(stop);
    // The wake-up belongs to the sleeping frame; the clock only keeps a guarded pointer to it.
    auto wake = std::make_unique<WakeUp>();
    WakeUp* raw = wake.get();
    // At 12:00:00 a sleep of 5000 ms ends at 12:00:05. It is listed before sleepBegan(), so a slot
    // that calls advance() or pendingSleeps() finds it.
    m_sleepers.append(Sleeper{raw, m_now.addMSecs(duration.count()), duration});
    ++m_sleepsBegun;
    Q_EMIT sleepBegan(duration);
    std::stop_callback onStop(stop, [raw] { raw->wakeLater(); });
    if (!raw->isWoken())
        co_await qCoro(raw, &WakeUp::woken);
    throwIfCancelled(stop);
}

void ManualMenuModelClock::advance(std::chrono::milliseconds duration) {
    m_now = m_now.addMSecs(duration.count());
    prune();
    QList<Sleeper> due;
    // Going backwards, takeAt() doesn't shift the entries still to visit, and prepend() brings the
    // due ones back into the order they began.
    for (qsizetype i = m_sleepers.size() - 1; i >= 0; --i) {
        if (m_sleepers.at(i).end <= m_now)
            due.prepend(m_sleepers.takeAt(i));
    }
    for (const Sleeper& sleeper : std::as_const(due)) {
        if (sleeper.wake)
            sleeper.wake->wakeLater();
    }
}

QList<std::chrono::milliseconds> ManualMenuModelClock::pendingSleeps() const {
    QList<std::chrono::milliseconds> pending;
    for (const Sleeper& sleeper : m_sleepers) {
        // Skips sleeps whose frame has ended (null pointer) and those already woken.
        if (sleeper.wake && !sleeper.wake->isWoken())
            pending.append(sleeper.duration);
    }
    return pending;
}

void ManualMenuModelClock::prune() {
    m_sleepers.removeIf([](const Sleeper& sleeper) { return sleeper.wake.isNull(); });
}
