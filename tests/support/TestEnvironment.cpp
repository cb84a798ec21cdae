// Gives every test process its own empty HOME and XDG folders before anything reads them
// (QSettings and QStandardPaths remember their folders from first use), so tests never see
// each other's settings, caches or autostart entries, nor the developer's own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_root;

void removeRoot()
{
    if (!g_root.empty() && std::getenv("BRINDLECOT_KEEP_TEST_HOME") == nullptr)
        QDir(QString::fromStdString(g_root)).removeRecursively();
}

void makeFreshHome()
{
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
    std::atexit(removeRoot);
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(makeFreshHome)
