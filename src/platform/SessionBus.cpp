/*
 * Starts the session bus connection on a helper thread and shares it through one mutex-guarded
 * future. A caller of connection() waits on that future, or connects on its own thread when none
 * was begun.
 */
#include "platform/SessionBus.h"

#include <QMutex>

#include <future>

namespace {

struct Background {
    QMutex lock;
    std::shared_future<QDBusConnection> connection;
};

Background& background() {
    static Background started;
    return started;
}

} // namespace

void SessionBus::connectInBackground() {
    Background& started = background();
    const QMutexLocker locked(&started.lock);
    if (started.connection.valid())
        return;
    started.connection =
        std::async(std::launch::async, [] { return QDBusConnection::sessionBus(); }).share();
}

QDBusConnection SessionBus::connection() {
    std::shared_future<QDBusConnection> started;
    {
        // Held just long enough to copy the future, so the wait in get() below never happens under
        // the lock.
        const QMutexLocker locked(&background().lock);
        started = background().connection;
    }
    return started.valid() ? started.get() : QDBusConnection::sessionBus();
}
