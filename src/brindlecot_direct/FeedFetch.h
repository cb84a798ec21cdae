#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>
#include <QUrl>

#include <functional>
#include <memory>

/// What one GET of the release feed brought back.
struct FeedAnswer {
    /// Why a GET brought back no usable answer.
    enum class Failure {
        none,
        /// The transfer failed (which an error status also makes it); `errorText` says why.
        transfer,
        /// The server sent the request on from https to a less safe address, which is not
        /// followed.
        insecureRedirect,
        /// The body passed FeedFetch::sizeLimit; reading stopped there and `body` is empty.
        tooLarge,
    };

    /// The HTTP status, or 0 when no answer came.
    int httpStatus = 0;
    Failure failure = Failure::none;
    QString errorText;
    QByteArray body;
};

/// One GET of the release feed at a time. The network stack lives in a module of its own
/// (FeedFetchModule.cpp) that the updater loads on its first check, so that a run that never
/// checks does not map the network libraries.
class FeedFetch {
public:
    virtual ~FeedFetch() = default;

    /// The most a feed may hold: a release feed is a few hundred bytes.
    static constexpr qint64 sizeLimit = 64 * 1024;

    /// Starts a GET of `address` that never follows a redirect to a less safe scheme and that
    /// stops reading, and fails, once the body passes `sizeLimit`. `done` is called once, on
    /// this thread's event loop (or from within abort()), unless this object is destroyed first.
    virtual void get(const QUrl& address, const QString& userAgent,
                     std::function<void(const FeedAnswer&)> done) = 0;
    /// Ends the running GET at once; its `done` is called with a failed answer.
    virtual void abort() = 0;
};

/// The root object of the network module.
class FeedFetchModule {
public:
    virtual ~FeedFetchModule() = default;
    virtual std::unique_ptr<FeedFetch> create() = 0;
};

#define FeedFetchModule_iid "app.brindlecot.Brindlecot.FeedFetchModule/2"
Q_DECLARE_INTERFACE(FeedFetchModule, FeedFetchModule_iid)
