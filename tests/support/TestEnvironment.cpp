// Gives every test process its own empty HOME and XDG folders before anything reads them
// (QSettings and QStandardPaths remember their folders from first use), so tests never see
// each other's settings, caches or autostart entries, nor the developer's own.
//
// It also gives every test process its own session bus: CTest runs tests in parallel, and two
// tests that both serve org.freedesktop.Notifications (or one that expects no such service)
// must not meet on one bus.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_root;
pid_t g_busDaemon = -1;

void cleanUp() {
    if (g_busDaemon > 0) {
        kill(g_busDaemon, SIGTERM);
        waitpid(g_busDaemon, nullptr, 0);
        g_busDaemon = -1;
    }
    if (!g_root.empty() && std::getenv("BRINDLECOT_KEEP_TEST_HOME") == nullptr)
        QDir(QString::fromStdString(g_root)).removeRecursively();
}

// Starts a private dbus-daemon on a socket in `runtimeDir` and points this process (and its
// children) at it. Without dbus-daemon the inherited bus, if any, stays in use.
void startPrivateBus(const std::string& runtimeDir) {
    const char* daemon = "/usr/bin/dbus-daemon";
    if (access(daemon, X_OK) != 0)
        return;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return;
    }
    if (child == 0) {
        // The daemon ends with the test process, even when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(pipeFds[0]);
        const std::string printAddress = "--print-address=" + std::to_string(pipeFds[1]);
        const std::string address = "--address=unix:dir=" + runtimeDir;
        execl(daemon, daemon, "--session", "--nofork", "--nopidfile", printAddress.c_str(),
              address.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string busAddress;
    char buffer[512];
    ssize_t count = 0;
    while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        busAddress.append(buffer, static_cast<size_t>(count));
        if (busAddress.find('\n') != std::string::npos)
            break;
    }
    close(pipeFds[0]);
    const size_t end = busAddress.find('\n');
    if (end == std::string::npos || end == 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        return;
    }
    busAddress.resize(end);
    g_busDaemon = child;
    setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
}

void makeFreshHome() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/brindlecot-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return;
    g_root = pattern;
    const QString root = QString::fromStdString(g_root);
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& entry : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(entry.folder);
        QDir().mkpath(path);
        qputenv(entry.variable, path.toLocal8Bit());
    }
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atexit(cleanUp);
    if (std::getenv("BRINDLECOT_SHARED_TEST_BUS") == nullptr)
        startPrivateBus(g_root + "/runtime");
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(makeFreshHome)
