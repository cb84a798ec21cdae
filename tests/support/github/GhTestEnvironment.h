#pragma once

#include "support/github/FakeGitHubServer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <optional>

/// A private set-up in which the real gh talks only to a FakeGitHubServer: a temporary folder
/// under /tmp (short enough for a unix socket path) holding the socket and a GH_CONFIG_DIR
/// whose config.yml names that socket in `http_unix_socket`, and the variables gh reads set
/// in this process (child processes inherit them): GH_CONFIG_DIR, GH_TOKEN, update notices
/// and prompts off, and other token and host variables removed. The destructor gives every
/// variable its earlier value back.
///
///     GhTestEnvironment gh;
///     QVERIFY2(gh.isValid(), qPrintable(gh.errorString()));
///     ProcessCommandRunner runner(30s);
///     ... runner.run(gh.ghPath(), {"auth", "status"}, {}) ...
///
/// One at a time per process, since it changes the process environment.
class GhTestEnvironment {
public:
    /// Signed in with the token "fake-token" as the server's viewerLogin().
    GhTestEnvironment();
    ~GhTestEnvironment();
    GhTestEnvironment(const GhTestEnvironment&) = delete;
    GhTestEnvironment& operator=(const GhTestEnvironment&) = delete;

    /// False when the folder, config.yml or the socket could not be made; errorString() says why.
    bool isValid() const;
    QString errorString() const;

    FakeGitHubServer& server();
    QString configDirectory() const;
    QString socketPath() const;

    /// The gh the tests run: /usr/local/bin/gh (the 2.46 that `./dev setup` installs) when it
    /// is there, else the first gh on PATH; empty when there is none.
    static QString ghPath();

    /// Removes GH_TOKEN: with no hosts.yml in the config folder gh is then not logged in.
    void signOut();
    void signIn(const QByteArray& token = "fake-token");
    QByteArray token() const;

    /// This process's environment as children now get it, for code that sets one explicitly.
    QProcessEnvironment processEnvironment() const;

private:
    void setVariable(const char* name, const std::optional<QByteArray>& value);

    QTemporaryDir m_folder;
    FakeGitHubServer m_server;
    QString m_error;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};
