#pragma once

#include "brindlecot_direct/UpdateCheckResult.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVersionNumber>

#include <chrono>
#include <memory>

class FeedFetch;
struct FeedAnswer;
class QPluginLoader;
class QTimer;

/// The application's own small updater. It checks a JSON release feed (see ReleaseFeed.h) over
/// HTTPS and tells the user in one dialog whether they are up to date, offers the release page
/// of a newer version ("Download" opens it in the browser, "Later" closes the dialog), or says
/// why the check failed. It never downloads or installs anything itself. The fetch is done by
/// a network module loaded on the first check (see FeedFetch.h); a feed past 64 KiB, or a
/// redirect from https to plain http, fails the check with its own reason.
///
/// `canCheckForUpdates` is false until `start()`, and false while a check runs.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    struct Configuration {
        /// Where the feed is read from; must be https unless `allowsInsecureFeed`.
        QUrl feedAddress;
        QVersionNumber currentVersion;
        /// The whole fetch, from request to last byte, must end within this time.
        std::chrono::milliseconds timeout{std::chrono::seconds(30)};
        /// Lets tests serve the feed from a plain-http loopback server. The release page
        /// offered to the user must be https whatever this says.
        bool allowsInsecureFeed = false;
        /// The network module's file; empty for the one installed with the application (or,
        /// when running from the build tree, the one built there).
        QString fetchModule;
    };

    /// The feed address chosen when the application was built and the application's version.
    static Configuration builtInConfiguration();

    explicit Updater(Configuration configuration, QObject* parent = nullptr);
    ~Updater() override;

    const Configuration& configuration() const { return m_configuration; }

    /// Makes the updater ready for checks; a second call does nothing.
    void start();
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

    /// Starts a user-initiated check; ignored while one runs or before start(). When the check
    /// ends, its dialog is shown (replacing an earlier one still open) and checkFinished follows.
    void checkForUpdates();

    /// Where an empty `Configuration::fetchModule` is looked for: under the installed
    /// application's lib folder, then beside the executable, then in the build tree.
    static QString defaultFetchModule();

    /// The dialog of the last check while it is open, else null.
    QMessageBox* resultDialog() const { return m_dialog; }

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheckForUpdates);
    void checkFinished(const UpdateCheckResult& result);

private:
    void setCanCheckForUpdates(bool value);
    QString fetchModuleFile() const;
    bool loadFetch();
    void answered(const FeedAnswer& answer);
    void finish(const UpdateCheckResult& result);
    UpdateCheckResult resultOf(const FeedAnswer& answer) const;

    Configuration m_configuration;
    bool m_started = false;
    bool m_canCheckForUpdates = false;
    bool m_timedOut = false;
    std::unique_ptr<QPluginLoader> m_module;
    std::unique_ptr<FeedFetch> m_fetch;
    bool m_fetching = false;
    QTimer* m_deadline = nullptr;
    QPointer<QMessageBox> m_dialog;
};
