/*
 * Runs one update check at a time, from the request to the dialog that reports it. A check tests
 * the feed address, loads the network module if needed, then starts a fetch and a deadline; the
 * answer is turned into a result, shown, and announced by signal. A bad address or a failed load
 * ends in the same reporting path. The flag that permits checks is lowered before loading and
 * raised again before reporting, so a listener may start the next check at once.
 */
#include "brindlecot_direct/Updater.h"

#include "brindlecot_direct/FeedFetch.h"
#include "brindlecot_direct/UpdateDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPluginLoader>
#include <QTimer>

Updater::Configuration Updater::builtInConfiguration() {
    Configuration configuration;
    configuration.feedAddress = QUrl(QStringLiteral(BRINDLECOT_UPDATE_FEED_URL));
    // Parsing stops at the first part that is not a number, so a build version of 1.4.2-beta
    // becomes 1.4.2.
    configuration.currentVersion = QVersionNumber::fromString(QStringLiteral(BRINDLECOT_VERSION));
    return configuration;
}

QString Updater::defaultFetchModule() {
    const QString name = QStringLiteral(BRINDLECOT_FETCH_MODULE_NAME);
    // The executable's folder is known only once an application object exists; without one the
    // build tree's path is returned.
    if (QCoreApplication::instance()) {
        const QDir application(QCoreApplication::applicationDirPath());
        for (const QString& candidate :
             {application.filePath(QStringLiteral(BRINDLECOT_FETCH_MODULE_FROM_BINDIR "/") + name),
              application.filePath(name)}) {
            if (QFileInfo(candidate).isFile())
                return QDir::cleanPath(candidate);
        }
    }
    // Not tested for existence: a missing file shows up later as a failed load.
    return QStringLiteral(BRINDLECOT_FETCH_MODULE_BUILD_PATH);
}

Updater::Updater(Configuration configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration)) {}

// The fetch goes first and so calls back no one; the module stays loaded, as other
// updaters may still use it.
Updater::~Updater() {
    m_fetch.reset();
    // The dialog has no parent to delete it; if the user closed it already, the guarded pointer is
    // null and this does nothing.
    delete m_dialog;
}

void Updater::start() {
    // A repeated call during a check would otherwise raise the flag while the fetch still runs.
    if (m_started)
        return;
    m_started = true;
    setCanCheckForUpdates(true);
}

void Updater::setCanCheckForUpdates(bool value) {
    if (m_canCheckForUpdates == value)
        return;
    m_canCheckForUpdates = value;
    Q_EMIT canCheckForUpdatesChanged(value);
}

void Updater::checkForUpdates() {
    if (!m_canCheckForUpdates)
        return;
    const QUrl& feed = m_configuration.feedAddress;
    const bool secure = feed.scheme() == QLatin1String("https");
    const bool loopbackHttp =
        m_configuration.allowsInsecureFeed && feed.scheme() == QLatin1String("http");
    if (!feed.isValid() || feed.host().isEmpty() || !(secure || loopbackHttp)) {
        finish(UpdateCheckResult::failure(
            QStringLiteral("The update feed address is not an https address.")));
        return;
    }

    setCanCheckForUpdates(false);
    if (!loadFetch()) {
        setCanCheckForUpdates(true);
        finish(UpdateCheckResult::failure(
            QStringLiteral("Unable to load the update check's network module %1: %2")
                .arg(fetchModuleFile(), m_module->errorString())));
        return;
    }
    if (!m_deadline) {
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] {
            // Set before the abort, so that an answer arriving from within it is already reported
            // as a time-out.
            m_timedOut = true;
            if (m_fetching)
                m_fetch->abort();
        });
    }

    m_timedOut = false;
    // Set before the request, since an answer that finds this false is dropped.
    m_fetching = true;
    // Never follows a redirect from https to plain http.
    m_fetch->get(feed,
                 QStringLiteral("Brindlecot/%1").arg(m_configuration.currentVersion.toString()),
                 [this](const FeedAnswer& answer) { answered(answer); });
    m_deadline->start(m_configuration.timeout);
}

QString Updater::fetchModuleFile() const {
    return m_configuration.fetchModule.isEmpty() ? defaultFetchModule()
                                                 : m_configuration.fetchModule;
}

bool Updater::loadFetch() {
    if (m_fetch)
        return true;
    // Loaded on first use: most runs never check, and the network stack is not free to map.
    if (!m_module)
        m_module = std::make_unique<QPluginLoader>(fetchModuleFile());
    // On failure the loader is kept: its error text goes into the dialog, and the next check asks
    // it again.
    if (auto* module = qobject_cast<FeedFetchModule*>(m_module->instance()))
        m_fetch = module->create();
    return m_fetch != nullptr;
}

UpdateCheckResult Updater::resultOf(const FeedAnswer& answer) const {
    if (m_timedOut)
        return UpdateCheckResult::failure(
            QStringLiteral("The update server did not answer in time."));
    // Both come with a status that would tell less (200 for the one, 302 or the like for the
    // other).
    switch (answer.failure) {
    case FeedAnswer::Failure::tooLarge:
        return UpdateCheckResult::failure(QStringLiteral("The update feed is larger than %1 KiB.")
                                              .arg(FeedFetch::sizeLimit / 1024));
    case FeedAnswer::Failure::insecureRedirect:
        return UpdateCheckResult::failure(QStringLiteral(
            "The update server redirected the check to an address that is not https."));
    case FeedAnswer::Failure::none:
    case FeedAnswer::Failure::transfer:
        break;
    }
    // An answer with an error status says more than the transfer error it also raises.
    const int status = answer.httpStatus;
    // A 404 is reported by its number even when a transfer error came with it. A status of 0 falls
    // through, as does 200, since a transfer can still fail after a good status.
    if (status != 0 && status != 200)
        return UpdateCheckResult::failure(
            QStringLiteral("The update server answered with status %1.").arg(status));
    if (answer.failure == FeedAnswer::Failure::transfer)
        return UpdateCheckResult::failure(
            QStringLiteral("Unable to read the update feed: %1").arg(answer.errorText));
    if (status != 200)
        return UpdateCheckResult::failure(QStringLiteral("The update server gave no answer."));
    return UpdateCheckResult::decide(answer.body, m_configuration.currentVersion);
}

void Updater::answered(const FeedAnswer& answer) {
    if (!m_fetching)
        return;
    m_fetching = false;
    m_deadline->stop();
    // Worked out before the flag goes up: a listener could start a new check right there, which
    // clears the time-out mark this result depends on.
    const UpdateCheckResult result = resultOf(answer);
    setCanCheckForUpdates(true);
    finish(result);
}

void Updater::finish(const UpdateCheckResult& result) {
    delete m_dialog;
    m_dialog = UpdateDialog::create(result, m_configuration.currentVersion);
    m_dialog->show();
    Q_EMIT checkFinished(result);
}
