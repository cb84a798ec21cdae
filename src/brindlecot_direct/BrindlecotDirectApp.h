#pragma once

#include "brindlecot/services/PullRequestDiskCache.h"

#include <QObject>

#include <memory>

class BrindlecotMenuContent;
class BrindlecotMenuLabel;
class FirstPaintReport;
class QAction;
class QMenu;
class QSystemTrayIcon;
class SystemColorScheme;
class UpdateManager;

/// The application: start-up work, the update manager, and its one scene, a tray item whose
/// click drops the menu window and whose context menu holds "Check for Updates…" (enabled
/// only while the update manager allows a check) and "Quit". Everything is made once in the
/// constructor and lives as long as the application.
class BrindlecotDirectApp : public QObject {
    Q_OBJECT

public:
    /// Needs a QApplication. Runs BrindlecotApplication::initialize(), makes the update manager,
    /// then the menu window (whose model reads `cache` and starts polling) and shows the tray
    /// icon.
    explicit BrindlecotDirectApp(PullRequestDiskCache cache = PullRequestDiskCache(),
                                 QObject* parent = nullptr);
    ~BrindlecotDirectApp() override;

    UpdateManager* updateManager() const { return m_updateManager.get(); }
    BrindlecotMenuContent* content() const { return m_content.get(); }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon.get(); }
    QAction* checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction* quitAction() const { return m_quit; }

    /// What a left click on the tray icon does.
    void toggleMenuWindow();

private:
    void canCheckForUpdatesChanged(bool canCheckForUpdates);

    std::unique_ptr<UpdateManager> m_updateManager;
    std::unique_ptr<QMenu> m_trayMenu;
    QAction* m_checkForUpdates = nullptr;
    QAction* m_quit = nullptr;
    std::unique_ptr<BrindlecotMenuContent> m_content;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    SystemColorScheme* m_colorScheme =
        nullptr; // shared with the menu window, owned by the application
    std::unique_ptr<BrindlecotMenuLabel> m_label;
    std::unique_ptr<FirstPaintReport> m_firstPaintReport;
};
