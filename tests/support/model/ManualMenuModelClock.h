#pragma once

#include "brindlecot/model/MenuModelClock.h"
#include "brindlecot/model/WakeUp.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>

/// A clock that moves only when the test says so. now() starts at a fixed instant; every
/// sleep waits until advance() has moved the clock past its end (or its stop is requested,
/// then it throws CancellationError). Nothing runs in real time: a pending sleep holds an
/// idle wake-up object that advance() triggers.
class ManualMenuModelClock : public QObject, public MenuModelClock {
    Q_OBJECT

public:
    explicit ManualMenuModelClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(12, 0),
                                                              Qt::UTC));

    QDateTime now() const override { return m_now; }
    QCoro::Task<void> sleep(std::chrono::milliseconds duration, std::stop_token stop) override;

    /// Moves the clock forward and wakes every sleep whose end has come.
    void advance(std::chrono::milliseconds duration);
    void setNow(QDateTime now) { m_now = std::move(now); }

    /// The lengths of the sleeps now pending, in the order they began.
    QList<std::chrono::milliseconds> pendingSleeps() const;
    /// How many sleeps have begun in total.
    int sleepsBegun() const { return m_sleepsBegun; }

Q_SIGNALS:
    void sleepBegan(std::chrono::milliseconds duration);

private:
    struct Sleeper {
        QPointer<WakeUp> wake;
        QDateTime end;
        std::chrono::milliseconds duration;
    };

    void prune();

    QDateTime m_now;
    QList<Sleeper> m_sleepers;
    int m_sleepsBegun = 0;
};
