// The process entry: one application object on the Qt event loop until "Quit".

#include "brindlecot/services/PullRequestDiskCache.h"
#include "brindlecot_direct/BrindlecotDirectApp.h"
#include "brindlecot_direct/Updater.h"
#include "platform/SessionBus.h"

#include <QApplication>
#include <QTimer>

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <thread>

int main(int argc, char** argv) {
    // Two things that the first rows wait for and that need no display are started on other
    // threads while QApplication connects to one: reading the pull-request cache, and
    // fontconfig's reading of its configuration and font caches (which the first text needs).
    PullRequestDiskCache().prefetch();
    std::thread fontconfig([] { FcInit(); });

    QApplication application(argc, argv);
    // Connecting to the session bus (for notifications and the desktop's colour scheme) takes
    // milliseconds, spent on another thread while the window is built.
    SessionBus::connectInBackground();
    QApplication::setApplicationName(QStringLiteral("brindlecot"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlecot"));
    QApplication::setApplicationVersion(Updater::builtInConfiguration().currentVersion.toString());
    QApplication::setDesktopFileName(QStringLiteral("app.brindlecot.Brindlecot"));
    // A tray application: closing the popup or a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    fontconfig.join();
    BrindlecotDirectApp app;
    // Start-up frees megabytes (the cache's parsed document, fontconfig's configuration) in
    // between what it keeps, and the allocator hands none of it back by itself. Once the
    // window has settled, the free pages go back to the system: a tray application spends most
    // of its life idle.
    QTimer::singleShot(std::chrono::seconds(1), [] { malloc_trim(0); });
    return application.exec();
}
