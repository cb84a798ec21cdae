/*
 * Builds the tray item, its context menu and the popup in one constructor, then only reacts to
 * signals. Clicks on the icon go to the popup, which decides whether to open or close, and a
 * change in whether checks are allowed goes to both the menu action and the popup. Construction
 * order matters, because later parts take pointers to earlier ones and member order destroys them
 * in reverse.
 */
#include "brindlecot_direct/BrindlecotDirectApp.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/PullRequestMenuView.h"
#include "brindlecot/ui/SystemColorScheme.h"
#include "brindlecot_direct/AppLog.h"
#include "brindlecot_direct/BrindlecotApplication.h"
#include "brindlecot_direct/BrindlecotMenuContent.h"
#include "brindlecot_direct/BrindlecotMenuLabel.h"
#include "brindlecot_direct/FirstPaintReport.h"
#include "brindlecot_direct/UpdateManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

BrindlecotDirectApp::BrindlecotDirectApp(PullRequestDiskCache cache, QObject* parent)
    : QObject(parent) {
    BrindlecotApplication::initialize();
    m_updateManager = std::make_unique<UpdateManager>();

    // The tray action and the popup each get a copy of this callback; the guarded pointer turns a
    // late call into nothing once the manager is gone.
    QPointer<UpdateManager> manager = m_updateManager.get();
    const auto checkForUpdates = [manager] {
        if (manager)
            manager->checkForUpdates();
    };

    m_trayMenu = std::make_unique<QMenu>();
    m_checkForUpdates =
        m_trayMenu->addAction(QStringLiteral("Check for Updates…"), this, checkForUpdates);
    m_trayMenu->addSeparator();
    m_quit = m_trayMenu->addAction(QStringLiteral("Quit"), QCoreApplication::instance(),
                                   &QCoreApplication::quit);

    m_content = std::make_unique<BrindlecotMenuContent>(m_updateManager->canCheckForUpdates(),
                                                        checkForUpdates, std::move(cache));
    connect(m_updateManager.get(), &UpdateManager::canCheckForUpdatesChanged, this,
            &BrindlecotDirectApp::canCheckForUpdatesChanged);
    // The signal reports only later changes, so the present state is applied by hand; the slot
    // uses both the action and the popup, which must exist by now.
    canCheckForUpdatesChanged(m_updateManager->canCheckForUpdates());

    m_trayIcon = std::make_unique<QSystemTrayIcon>();
    m_colorScheme = SystemColorScheme::shared();
    m_label = std::make_unique<BrindlecotMenuLabel>(m_trayIcon.get(), m_colorScheme);
    // The icon does not take ownership of the menu; m_trayMenu is declared before m_trayIcon and
    // therefore outlives it.
    m_trayIcon->setContextMenu(m_trayMenu.get());
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    toggleMenuWindow();
            });
    // Only a warning: start-up goes on, and show() below still registers the icon for a tray that
    // appears later.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCWarning(lcApp) << "no system tray was found; the icon appears once the desktop offers "
                            "one (on GNOME, the AppIndicator extension)";
    m_trayIcon->show();

    if (FirstPaintReport::isRequested()) {
        PullRequestMenuModel* model = m_content->menuView()->model();
        m_firstPaintReport = std::make_unique<FirstPaintReport>(
            m_content.get(), [model] { return !model->rows().isEmpty(); });
        // Shown after the report has begun watching, so that no early paint is missed; the empty
        // rectangle makes the pointer the anchor.
        m_content->showAt(QRect(), QCursor::pos());
    }
}

// Defaulted here because the header only forward-declares the types that the unique pointers
// delete.
BrindlecotDirectApp::~BrindlecotDirectApp() = default;

void BrindlecotDirectApp::toggleMenuWindow() {
    m_content->toggle(m_trayIcon->geometry(), QCursor::pos());
}

void BrindlecotDirectApp::canCheckForUpdatesChanged(bool canCheckForUpdates) {
    m_checkForUpdates->setEnabled(canCheckForUpdates);
    m_content->setCanCheckForUpdates(canCheckForUpdates);
}
