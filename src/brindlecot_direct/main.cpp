// The process entry: one application object on the Qt event loop until "Quit".

#include "brindlecot/services/PullRequestDiskCache.h"
#include "brindlecot_direct/BrindlecotDirectApp.h"
#include "brindlecot_direct/Updater.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <thread>

int main(int argc, char** argv)
{
    // Two things that the first rows wait for and that need no display are started on other
    // threads while QApplication connects to one: reading the pull-request cache, and
    // fontconfig's reading of its configuration and font caches (which the first text needs).
    PullRequestDiskCache().prefetch();
    std::thread fontconfig([] { FcInit(); });

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindlecot"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlecot"));
    QApplication::setApplicationVersion(Updater::builtInConfiguration().currentVersion.toString());
    QApplication::setDesktopFileName(QStringLiteral("app.brindlecot.Brindlecot"));
    // A tray application: closing the popup or a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    fontconfig.join();
    BrindlecotDirectApp app;
    return application.exec();
}
