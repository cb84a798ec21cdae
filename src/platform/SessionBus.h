#pragma once

#include <QDBusConnection>

/// The desktop session's bus, one connection for the whole process. The first connection
/// takes milliseconds even when there is no bus (Qt starts its D-Bus thread, loads libdbus and
/// greets the bus), so start-up begins it on a helper thread and builds the window meanwhile;
/// the first user waits only for what is left.
class SessionBus {
public:
    /// Begins connecting on a helper thread; once per process, after the application object
    /// exists. Later calls do nothing.
    static void connectInBackground();

    /// The session bus, connected or not: the connection begun by connectInBackground(), waited
    /// for if need be, or else made now on the calling thread.
    static QDBusConnection connection();
};
