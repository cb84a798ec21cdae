/*
 * Hands the user over to a browser, the desktop's settings or the editor, hiding a window of the
 * application on the way. The opener and the window service sit in one process-wide holder, which
 * setServices replaces and each hand-over reads when it runs. Every path first settles that it has
 * something to hand over to, and only then hides a window. The editor path alone waits for the
 * result, so it keeps the handle of the window it hid and can show it again after a failure.
 */
#include "brindlecot/services/ExternalNavigation.h"

#include "brindlecot/services/ServicesLog.h"

#include "brindlecot/services/EditorWorktree.h"
#include "brindlecot/services/ExternalNavigationError.h"
#include "github_provider/ProcessCommandRunner.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/GuiWindowService.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The limit given to the one runner that serves both the git commands and `code`.
constexpr auto commandTimeout = 30s;

struct Services {
    std::shared_ptr<UrlOpener> urlOpener = std::make_shared<DesktopUrlOpener>();
    std::shared_ptr<WindowService> windows = std::make_shared<GuiWindowService>();
};

// Built at first use, not at program load. A first call from setServices still builds the
// defaults, then replaces them.
Services& services() {
    static Services shared;
    return shared;
}

std::shared_ptr<UrlOpener> urlOpener() {
    // An own reference keeps the opener alive for the caller even if the holder is given another
    // one meanwhile.
    const std::shared_ptr<UrlOpener> opener = services().urlOpener;
    return opener ? opener : std::make_shared<DesktopUrlOpener>();
}

/// The window to hide before handing over to a browser or the settings: the focused one, else
/// the first shown one that can take the focus.
WindowHandle windowToHideForOpening(WindowService& windows) {
    if (const WindowHandle focused = windows.keyWindowOrSheetParent())
        return focused;
    return windows.firstVisibleFocusableWindow();
}

void hideWindowForOpening() {
    const std::shared_ptr<WindowService> windows = services().windows;
    if (!windows)
        return;
    if (const WindowHandle window = windowToHideForOpening(*windows))
        windows->orderOut(window);
}

// Addresses come from replies and the cache file: only a web page goes to the desktop, never a
// file, a script or another program's scheme.
bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// Symlinks are followed, so a link to an executable counts. The file test keeps out folders, which
// usually carry the execute permission too.
bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

void bringBack(const std::shared_ptr<WindowService>& windows, WindowHandle window) {
    if (windows && window)
        windows->bringBack(window);
}

} // namespace

// Null pointers are stored as given and dealt with by the readers. The holder has no lock, so this
// belongs on the main thread like the rest.
void ExternalNavigation::setServices(std::shared_ptr<UrlOpener> opener,
                                     std::shared_ptr<WindowService> windows) {
    services().urlOpener = std::move(opener);
    services().windows = std::move(windows);
}

void ExternalNavigation::open(QUrl url) {
    if (!isWebAddress(url)) {
        qCWarning(lcServices) << "refused to open an address with the scheme" << url.scheme()
                              << "(only http and https addresses are opened)";
        return;
    }
    // Comes before the opener because the choice of window depends on the current focus, which a
    // browser coming forward would take away.
    hideWindowForOpening();
    urlOpener()->open(url);
}

std::optional<QStringList> ExternalNavigation::notificationSettingsCommand() {
    // The variable is a colon-separated list: "ubuntu:GNOME" splits into "ubuntu" and "GNOME" and
    // selects the GNOME command. When it is unset the list is empty and no command results.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList command;
    if (desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        command = {QStringLiteral("gnome-control-center"), QStringLiteral("notifications")};
    else if (desktops.contains(QLatin1String("KDE"), Qt::CaseInsensitive))
        command = {QStringLiteral("systemsettings"), QStringLiteral("kcm_notifications")};
    else
        return std::nullopt;
    const QString program = QStandardPaths::findExecutable(command.first());
    if (program.isEmpty())
        return std::nullopt;
    // The bare name gives way to the path just found, so the later start runs that very file
    // without a second search.
    command.first() = program;
    return command;
}

void ExternalNavigation::openNotificationSettings() {
    // With nothing to hand over to, the window must stay where it is.
    std::optional<QStringList> command = notificationSettingsCommand();
    if (!command)
        return;
    // The command is captured by value because this function has returned by the time the timer
    // fires. The lambda is mutable since takeFirst removes the program from that copy, leaving
    // only its arguments.
    QTimer::singleShot(0, [arguments = *command]() mutable {
        hideWindowForOpening();
        const QString program = arguments.takeFirst();
        QProcess::startDetached(program, arguments);
    });
}

std::optional<QString> ExternalNavigation::codeExecutable() {
    const QString bundled =
        QStringLiteral("/Applications/Visual Studio Code.app/Contents/Resources/app/bin/code");
    // Order decides: these fixed places win over PATH, and are found even when the session's PATH
    // lacks them. `bundled` starts with "/", so it joins the home folder without a separator.
    QStringList candidates{QStringLiteral("/usr/local/bin/code"),
                           QStringLiteral("/opt/homebrew/bin/code"), bundled,
                           QDir::homePath() + bundled};
    const QStringList path =
        qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : path)
        candidates.append(entry + QStringLiteral("/code"));
    for (const QString& candidate : candidates) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Parameters are taken by value so that the coroutine frame owns them across each co_await, when
// the caller's own objects may be gone.
QCoro::Task<void> ExternalNavigation::openInCode(QString directory, QString branch,
                                                 std::function<void(QString)> progress,
                                                 std::stop_token stop) {
    const std::optional<QString> code = codeExecutable();
    if (!code)
        throw ExternalNavigationError(
            QStringLiteral("Visual Studio Code's `code` command was not found."));

    const auto runner = std::make_shared<ProcessCommandRunner>(commandTimeout);
    const QString worktree =
        co_await EditorWorktree::prepare(directory, branch, runner, progress, stop);

    progress(QStringLiteral("Opening Visual Studio Code…"));
    const std::shared_ptr<WindowService> windows = services().windows;
    // Looked up only now, since preparing the worktree suspends and the focus may have moved
    // meanwhile. Unlike open(), there is no fallback to another visible window: without a focused
    // one, nothing is hidden.
    const WindowHandle hidden = windows ? windows->keyWindowOrSheetParent() : WindowHandle{};
    if (hidden)
        windows->orderOut(hidden);

    const QStringList arguments{QStringLiteral("--new-window"), worktree};
    CommandResult result;
    // Covers a run that gives no result, such as a failed launch, a time-out or a cancellation.
    // The bare rethrow keeps the runner's error type for the caller.
    try {
        result = co_await runner->run(*code, arguments, stop);
    } catch (...) {
        bringBack(windows, hidden);
        throw;
    }
    // Covers a run that ended with a bad status: 0 leaves the window hidden, while 1 brings it
    // back and reports "Opening Visual Studio Code failed (exit 1)."
    try {
        EditorWorktree::check(result, QStringLiteral("Opening Visual Studio Code"));
    } catch (...) {
        bringBack(windows, hidden);
        throw;
    }
}
