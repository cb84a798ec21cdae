// The process entry: one application object on the Qt event loop until "Quit".

#include "brindlecot/services/PullRequestDiskCache.h"
#include "brindlecot_direct/BrindlecotDirectApp.h"
#include "brindlecot_direct/Updater.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The first rows come from the pull-request cache: it is read on another thread while
    // QApplication connects to the display.
    PullRequestDiskCache().prefetch();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brindlecot"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlecot"));
    QApplication::setApplicationVersion(Updater::builtInConfiguration().currentVersion.toString());
    QApplication::setDesktopFileName(QStringLiteral("app.brindlecot.Brindlecot"));
    // A tray application: closing the popup or a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    BrindlecotDirectApp app;
    return application.exec();
}
