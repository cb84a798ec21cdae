#pragma once

#include "platform/UrlOpener.h"
#include "platform/WindowService.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

/// The ways the user is handed over to another application: an address in its default
/// application, the desktop's notification settings, and a pull request's head branch in the
/// editor (through a git worktree). Each hides the menu window first. No instances; every
/// operation runs on the main thread.
class ExternalNavigation {
public:
    ExternalNavigation() = delete;

    /// The desktop services that the hand-overs use, shared by the whole process: by default
    /// DesktopUrlOpener and GuiWindowService (the application's own windows); the application
    /// sets a window service that goes through its widgets at start. Tests set fakes.
    /// A null opener means DesktopUrlOpener; a null window service hides and restores nothing.
    static void setServices(std::shared_ptr<UrlOpener> urlOpener,
                            std::shared_ptr<WindowService> windows);

    /// Hides the focused window (a dialog's parent window when a dialog has the focus; else the
    /// first shown window that can take the focus; else none), then asks the desktop to open
    /// `url`. Whether the desktop managed is not checked. An address that is not a valid http or
    /// https one (scheme in any case) is refused with a warning: nothing is hidden or opened.
    static void open(QUrl url);

    /// When the running desktop's notification settings are installed (GNOME:
    /// "gnome-control-center notifications", KDE Plasma: "systemsettings kcm_notifications"):
    /// on a later turn of the event loop, hides the window as open() does, then starts them.
    /// Otherwise nothing happens at all (the window stays shown). Returns at once.
    static void openNotificationSettings();

    /// The running desktop's notification settings program (found on PATH) and its arguments,
    /// judged by XDG_CURRENT_DESKTOP; nothing for other desktops or when it is not installed.
    static std::optional<QStringList> notificationSettingsCommand();

    /// Finds or creates the worktree of `branch` beside the clone at `directory` (see
    /// EditorWorktree) and opens it with "code --new-window <worktree>". `progress` receives the
    /// short status texts, on the main thread. Throws ExternalNavigationError ("Visual Studio
    /// Code's `code` command was not found." before any git command or progress text, the
    /// worktree's failures, or a non-zero exit of `code`), and the command runner's own errors
    /// unchanged (launch, time-out, CancellationError when `stop` is requested). The focused
    /// window is hidden just before `code` runs and brought back when that run fails.
    static QCoro::Task<void> openInCode(QString directory, QString branch,
                                        std::function<void(QString)> progress,
                                        std::stop_token stop);

    /// The first executable file among "/usr/local/bin/code", "/opt/homebrew/bin/code",
    /// "/Applications/Visual Studio Code.app/Contents/Resources/app/bin/code", the same under the
    /// home folder, and "<entry>/code" for each non-empty PATH entry in order; read afresh at
    /// each call. Nothing when no candidate is executable.
    static std::optional<QString> codeExecutable();
};
