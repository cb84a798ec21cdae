#pragma once

#include <QObject>

/// A one-shot wake-up that a sleeping coroutine awaits. Sleeps await this public signal
/// rather than QTimer::timeout, whose private-signal tag QCoro passes on as a null reference.
class WakeUp : public QObject {
    Q_OBJECT
public:
    bool isWoken() const { return m_woken; }
    /// Wakes the waiter once; later calls do nothing.
    void wake() {
        if (m_woken)
            return;
        m_woken = true;
        Q_EMIT woken();
    }
    /// Wakes on a later turn of the event loop; safe from any thread, and dropped when the
    /// object is gone by then.
    void wakeLater();

Q_SIGNALS:
    void woken();

private:
    bool m_woken = false;
};
