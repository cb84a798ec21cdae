/*
 * Redirects the gh command line tool to a local fake server by writing a config file and changing
 * this process's environment variables. The constructor works in a fixed order: folder,
 * config.yml, listening socket, and only then the variables. The first step that fails stores a
 * message and returns, so the environment is then untouched. Later changes of the token go through
 * setVariable() too, which keeps the values that the destructor puts back.
 */
#include "support/github/GhTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

// Tells an unset variable (nullopt) from one set to an empty value; qgetenv() alone returns empty
// bytes for both.
std::optional<QByteArray> currentValue(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

} // namespace

GhTestEnvironment::GhTestEnvironment()
    : m_folder(QStringLiteral("/tmp/ghfake-XXXXXX")) {
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("Could not make a temporary folder: ") + m_folder.errorString();
        return;
    }
    const QString configFolder = configDirectory();
    if (!QDir().mkpath(configFolder)) {
        m_error = QStringLiteral("Could not make ") + configFolder;
        return;
    }
    QFile config(configFolder + QStringLiteral("/config.yml"));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write("http_unix_socket: " + socketPath().toUtf8() + '\n') < 0) {
        m_error = QStringLiteral("Could not write config.yml: ") + config.errorString();
        return;
    }
    // QFile buffers what is written, so closing here hands the line to the file system before a gh
    // process reads it.
    config.close();
    if (!m_server.listen(socketPath())) {
        m_error = QStringLiteral("Could not listen on ") + socketPath() + QStringLiteral(": ") +
                  m_server.errorString();
        return;
    }
    setVariable("GH_CONFIG_DIR", QFile::encodeName(configFolder));
    setVariable("GH_TOKEN", QByteArray("fake-token"));
    setVariable("GH_NO_UPDATE_NOTIFIER", QByteArray("1"));
    setVariable("GH_PROMPT_DISABLED", QByteArray("1"));
    for (const char* name : {"GITHUB_TOKEN", "GH_ENTERPRISE_TOKEN", "GITHUB_ENTERPRISE_TOKEN",
                             "GH_HOST", "GH_REPO", "GH_DEBUG", "DEBUG"})
        setVariable(name, std::nullopt);
}

GhTestEnvironment::~GhTestEnvironment() {
    // A null optional means that the variable did not exist before, so it is removed instead of
    // being set to an empty value.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

bool GhTestEnvironment::isValid() const {
    return m_error.isEmpty();
}

QString GhTestEnvironment::errorString() const {
    return m_error;
}

FakeGitHubServer& GhTestEnvironment::server() {
    return m_server;
}

QString GhTestEnvironment::configDirectory() const {
    return m_folder.filePath(QStringLiteral("gh"));
}

QString GhTestEnvironment::socketPath() const {
    return m_folder.filePath(QStringLiteral("api.sock"));
}

QString GhTestEnvironment::ghPath() {
    const QFileInfo installed(QStringLiteral("/usr/local/bin/gh"));
    if (installed.isFile() && installed.isExecutable())
        return installed.filePath();
    return QStandardPaths::findExecutable(QStringLiteral("gh"));
}

void GhTestEnvironment::signOut() {
    setVariable("GH_TOKEN", std::nullopt);
}

void GhTestEnvironment::signIn(const QByteArray& token) {
    setVariable("GH_TOKEN", token);
}

QByteArray GhTestEnvironment::token() const {
    return qgetenv("GH_TOKEN");
}

QProcessEnvironment GhTestEnvironment::processEnvironment() const {
    // Built anew on each call, so it reflects signIn() and signOut() up to now; a copy obtained
    // earlier does not follow later changes.
    return QProcessEnvironment::systemEnvironment();
}

void GhTestEnvironment::setVariable(const char* name, const std::optional<QByteArray>& value) {
    // Only the first change of a name saves its value. The constructor sets GH_TOKEN to
    // "fake-token"; if signOut() saved again, that fake value would be recorded beside the real
    // earlier one.
    const bool savedBefore = std::any_of(m_saved.cbegin(), m_saved.cend(),
                                         [name](const auto& saved) { return saved.first == name; });
    if (!savedBefore)
        m_saved.append({QByteArray(name), currentValue(name)});
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}
