// The network module: the only code of the application that links QtNetwork.

#include "brindlecot_direct/FeedFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <memory>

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
        // The network thread hands over no more than this ahead of our reading, so a feed that
        // never ends is noticed before it can fill memory.
        reply->setReadBufferSize(sizeLimit);
        m_reply = reply;
        const auto body = std::make_shared<Body>();
        QObject::connect(reply, &QIODevice::readyRead, &m_receiver,
                         [reply, body] { take(reply, *body); });
        QObject::connect(reply, &QNetworkReply::finished, &m_receiver,
                         [this, reply, body, done = std::move(done)] {
                             take(reply, *body);
                             FeedAnswer answer;
                             answer.httpStatus =
                                 reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                             answer.failure = failureOf(*reply, *body);
                             answer.errorText = reply->errorString();
                             answer.body = std::move(body->data);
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
    struct Body {
        QByteArray data;
        bool tooLarge = false;
    };

    /// Reads what has come, up to one byte past the limit; past it, stops the transfer.
    static void take(QNetworkReply* reply, Body& body) {
        // An aborted reply is closed and has nothing to read.
        if (body.tooLarge || !reply->isOpen())
            return;
        body.data += reply->read(sizeLimit + 1 - body.data.size());
        if (body.data.size() <= sizeLimit)
            return;
        body.tooLarge = true;
        body.data.clear();
        reply->abort();
    }

    static FeedAnswer::Failure failureOf(const QNetworkReply& reply, const Body& body) {
        if (body.tooLarge)
            return FeedAnswer::Failure::tooLarge;
        if (reply.error() == QNetworkReply::NoError)
            return FeedAnswer::Failure::none;
        if (reply.error() == QNetworkReply::InsecureRedirectError)
            return FeedAnswer::Failure::insecureRedirect;
        return FeedAnswer::Failure::transfer;
    }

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
