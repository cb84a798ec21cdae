#include "brindlecot_direct/Updater.h"

#include "brindlecot_direct/UpdateDialog.h"

#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

Updater::Configuration Updater::builtInConfiguration()
{
    Configuration configuration;
    configuration.feedAddress = QUrl(QStringLiteral(BRINDLECOT_UPDATE_FEED_URL));
    configuration.currentVersion = QVersionNumber::fromString(QStringLiteral(BRINDLECOT_VERSION));
    return configuration;
}

Updater::Updater(Configuration configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
{
}

Updater::~Updater()
{
    if (m_reply)
        m_reply->abort();
    delete m_dialog;
}

void Updater::start()
{
    if (m_started)
        return;
    m_started = true;
    setCanCheckForUpdates(true);
}

void Updater::setCanCheckForUpdates(bool value)
{
    if (m_canCheckForUpdates == value)
        return;
    m_canCheckForUpdates = value;
    Q_EMIT canCheckForUpdatesChanged(value);
}

void Updater::checkForUpdates()
{
    if (!m_canCheckForUpdates)
        return;
    const QUrl& feed = m_configuration.feedAddress;
    const bool secure = feed.scheme() == QLatin1String("https");
    const bool loopbackHttp = m_configuration.allowsInsecureFeed && feed.scheme() == QLatin1String("http");
    if (!feed.isValid() || feed.host().isEmpty() || !(secure || loopbackHttp)) {
        finish(UpdateCheckResult::failure(QStringLiteral("The update feed address is not an https address.")));
        return;
    }

    setCanCheckForUpdates(false);
    // Made on first use: most runs never check, and the network stack is not free to load.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    if (!m_deadline) {
        m_deadline = new QTimer(this);
        m_deadline->setSingleShot(true);
        connect(m_deadline, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            if (m_reply)
                m_reply->abort();
        });
    }

    QNetworkRequest request(feed);
    // Never follow a redirect from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Brindlecot/%1").arg(m_configuration.currentVersion.toString()));
    m_timedOut = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &Updater::replyFinished);
    m_deadline->start(m_configuration.timeout);
}

UpdateCheckResult Updater::resultOf(QNetworkReply* reply) const
{
    if (m_timedOut)
        return UpdateCheckResult::failure(QStringLiteral("The update server did not answer in time."));
    // An answer with an error status says more than the transfer error it also raises.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && status != 200)
        return UpdateCheckResult::failure(QStringLiteral("The update server answered with status %1.").arg(status));
    if (reply->error() != QNetworkReply::NoError)
        return UpdateCheckResult::failure(QStringLiteral("Unable to read the update feed: %1").arg(reply->errorString()));
    if (status != 200)
        return UpdateCheckResult::failure(QStringLiteral("The update server gave no answer."));
    return UpdateCheckResult::decide(reply->readAll(), m_configuration.currentVersion);
}

void Updater::replyFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_deadline->stop();
    const UpdateCheckResult result = resultOf(reply);
    reply->deleteLater();
    m_reply = nullptr;
    setCanCheckForUpdates(true);
    finish(result);
}

void Updater::finish(const UpdateCheckResult& result)
{
    delete m_dialog;
    m_dialog = UpdateDialog::create(result, m_configuration.currentVersion);
    m_dialog->show();
    Q_EMIT checkFinished(result);
}
