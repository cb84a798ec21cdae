// The real clock's sleeps: they last at least their duration, wake early when stopped, and
// leave nothing behind.

#include "brindlecot/model/SystemMenuModelClock.h"
#include "pull_request_model/CancellationError.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <time.h>

using namespace std::chrono_literals;

namespace {

// CLOCK_BOOTTIME ignores changes to the wall clock and keeps counting while the machine is
// suspended. Rounding down to whole milliseconds cannot make a full sleep look short, since start
// and end are rounded the same way.
std::chrono::milliseconds bootTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::milliseconds(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
}

// Turns the cancellation into a return value, because QCoro::waitFor does not hand a coroutine's
// exception to its caller. The clock is held by reference and must outlive the task.
QCoro::Task<bool> sleepCancelled(MenuModelClock& clock, std::chrono::milliseconds duration,
                                 std::stop_token stop) {
    try {
        co_await clock.sleep(duration, stop);
    } catch (const CancellationError&) {
        co_return true;
    }
    co_return false;
}

} // namespace

class SystemClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sleepsAtLeastTheDuration_data() {
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("zero") << 0;
        QTest::newRow("short") << 40;
        QTest::newRow("over a second") << 1100;
    }
    void sleepsAtLeastTheDuration() {
        QFETCH(int, milliseconds);
        SystemMenuModelClock clock;
        const auto start = bootTimeNow();
        const bool cancelled =
            QCoro::waitFor(sleepCancelled(clock, std::chrono::milliseconds(milliseconds), {}));
        QVERIFY(!cancelled);
        QVERIFY(bootTimeNow() - start >= std::chrono::milliseconds(milliseconds));
    }

    void aStopWakesALongSleep() {
        SystemMenuModelClock clock;
        std::stop_source stop;
        // The coroutine runs up to its sleep when it is called, and this timer fires only once
        // waitFor spins the event loop, so the stop arrives in mid-sleep.
        QTimer::singleShot(0, [&stop] { stop.request_stop(); });
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(QCoro::waitFor(sleepCancelled(clock, 3600s, stop.get_token())));
        QVERIFY(elapsed.elapsed() < 60'000);
    }

    void aStoppedTokenThrowsAtOnce() {
        SystemMenuModelClock clock;
        std::stop_source stop;
        // Stopped before the sleep begins, so no later stop event exists to wake it.
        stop.request_stop();
        QVERIFY(QCoro::waitFor(sleepCancelled(clock, 3600s, stop.get_token())));
    }

    void nowIsUtc() {
        SystemMenuModelClock clock;
        QCOMPARE(clock.now().timeSpec(), Qt::UTC);
        // Two separate readings are compared, hence the tolerance of a few seconds.
        QVERIFY(qAbs(clock.now().secsTo(QDateTime::currentDateTimeUtc())) < 5);
    }
};

QTEST_GUILESS_MAIN(SystemClockTest)
#include "tst_system_clock.moc"
