/*
 * Starts sleepFor in a detached coroutine that reports through an optional: empty while it sleeps,
 * false once the time has run out, true if CancellationError was thrown. The tests watch that
 * optional, using QTRY where the event loop must run meanwhile. The coroutine keeps a bare pointer
 * to it, so the optional has to live until the outcome is written.
 */
#include "pull_request_model/AsyncSleep.h"
#include "pull_request_model/CancellationError.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Runs the sleep as a detached task and records how it ended.
QCoro::Task<void> sleepAndRecord(std::chrono::milliseconds duration, std::stop_token stop,
                                 std::optional<bool>* cancelled) {
    try {
        co_await sleepFor(duration, stop);
        *cancelled = false;
    } catch (const CancellationError&) {
        *cancelled = true;
    }
}

} // namespace

class TestAsyncSleep : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void completesAfterDuration() {
        std::optional<bool> cancelled;
        QElapsedTimer clock;
        clock.start();
        sleepAndRecord(50ms, {}, &cancelled);
        QTRY_VERIFY_WITH_TIMEOUT(cancelled.has_value(), 10000);
        QCOMPARE(*cancelled, false);
        // Only the lower bound is checked, since a busy machine may wake the task late.
        QVERIFY(clock.elapsed() >= 50);
    }

    void stopDuringSleepWakesAndThrows() {
        std::stop_source source;
        std::optional<bool> cancelled;
        sleepAndRecord(std::chrono::hours(1), source.get_token(), &cancelled);
        // The coroutine runs at once up to its co_await and then returns here. With an hour to go,
        // only the stop request can end it within the limit.
        QVERIFY(!cancelled.has_value());
        source.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(cancelled.has_value(), 10000);
        QCOMPARE(*cancelled, true);
    }

    void stopBeforeSleepThrowsAtOnce() {
        std::stop_source source;
        source.request_stop();
        std::optional<bool> cancelled;
        sleepAndRecord(std::chrono::hours(1), source.get_token(), &cancelled);
        // Checked without waiting: the exception must come before sleepAndRecord returns, with no
        // turn of the event loop between.
        QVERIFY(cancelled.has_value());
        QCOMPARE(*cancelled, true);
    }
};

QTEST_GUILESS_MAIN(TestAsyncSleep)
#include "tst_async_sleep.moc"
