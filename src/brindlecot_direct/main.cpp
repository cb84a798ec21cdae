// The process entry: one application object on the Qt event loop until "Quit".

#include "brindlecot_direct/BrindlecotDirectApp.h"
#include "brindlecot_direct/StartUp.h"
#include "brindlecot_direct/Updater.h"

#include <QApplication>

int main(int argc, char** argv) {
    StartUp startUp;
    QApplication application(argc, argv);
    startUp.applicationMade();
    QApplication::setApplicationName(QStringLiteral("brindlecot"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brindlecot"));
    QApplication::setApplicationVersion(Updater::builtInConfiguration().currentVersion.toString());
    QApplication::setDesktopFileName(QStringLiteral("app.brindlecot.Brindlecot"));
    // A tray application: closing the popup or a dialog must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    BrindlecotDirectApp app(startUp.takeCache());
    startUp.windowMade();
    return application.exec();
}
