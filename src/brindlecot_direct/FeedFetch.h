#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>
#include <QUrl>

#include <functional>
#include <memory>

/// What one GET of the release feed brought back.
struct FeedAnswer {
    /// The HTTP status, or 0 when no answer came.
    int httpStatus = 0;
    /// True when the transfer failed (which an error status also makes it); `errorText` says why.
    bool failed = false;
    QString errorText;
    QByteArray body;
};

/// One GET of the release feed at a time. The network stack lives in a module of its own
/// (FeedFetchModule.cpp) that the updater loads on its first check, so that a run that never
/// checks does not map the network libraries.
class FeedFetch {
public:
    virtual ~FeedFetch() = default;

    /// Starts a GET of `address` that never follows a redirect to a less safe scheme. `done` is
    /// called once, on this thread's event loop (or from within abort()), unless this object is
    /// destroyed first.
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

#define FeedFetchModule_iid "app.brindlecot.Brindlecot.FeedFetchModule/1"
Q_DECLARE_INTERFACE(FeedFetchModule, FeedFetchModule_iid)
