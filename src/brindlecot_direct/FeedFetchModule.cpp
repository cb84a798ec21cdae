// The network module: the only code of the application that links QtNetwork.

#include "brindlecot_direct/FeedFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

namespace {

class NetworkFeedFetch final : public FeedFetch {
public:
    void get(const QUrl& address, const QString& userAgent,
             std::function<void(const FeedAnswer&)> done) override {
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
        QNetworkReply* reply = m_network.get(request);
        m_reply = reply;
        QObject::connect(reply, &QNetworkReply::finished, &m_receiver,
                         [this, reply, done = std::move(done)] {
                             FeedAnswer answer;
                             answer.httpStatus =
                                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                             answer.failed = reply->error() != QNetworkReply::NoError;
                             answer.errorText = reply->errorString();
                             // An aborted reply is closed and has nothing to read.
                             if (reply->isOpen())
                                 answer.body = reply->readAll();
                             reply->deleteLater();
                             if (m_reply == reply)
                                 m_reply = nullptr;
                             done(answer);
                         });
    }

    void abort() override {
        if (m_reply)
            m_reply->abort();
    }

private:
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    // Destroyed first: a reply that the manager aborts on its way out calls back no one.
    QObject m_receiver;
};

class NetworkFeedFetchModule : public QObject, public FeedFetchModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID FeedFetchModule_iid)
    Q_INTERFACES(FeedFetchModule)

public:
    std::unique_ptr<FeedFetch> create() override { return std::make_unique<NetworkFeedFetch>(); }
};

} // namespace

#include "FeedFetchModule.moc"
