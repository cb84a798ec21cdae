#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// What the fake GitHub server answers to one request. Build one with the factories and
/// adjust it with the `with...` helpers, e.g.
/// `FakeReply::json(page).withNextPage(FakeGitHubServer::apiUrl("user/repos?page=2"))`.
struct FakeReply {
    /// How the reply reaches gh.
    enum class Delivery {
        complete,  ///< status line, headers with Content-Length, the whole body
        truncated, ///< Content-Length of the whole body, only `truncatedLength` bytes, then close
        hang,      ///< nothing at all, the connection stays open until gh goes away
        close,     ///< the connection is closed without a reply
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Delivery delivery = Delivery::complete;
    qsizetype truncatedLength = 0;

    /// 200 (or `status`) with a JSON body of `value` (a document, object or array).
    static FakeReply json(const QJsonValue& value, int status = 200);
    /// `status` with `body` sent as they are, labelled as JSON: for malformed bodies.
    static FakeReply raw(QByteArray body, int status = 200);
    /// A GraphQL reply: {"data": data, "errors": [{"message": m}, ...]} (no "errors" member
    /// when `messages` is empty). Use a null `data` for a failed query.
    static FakeReply graphQL(const QJsonValue& data, const QStringList& messages = {});
    /// GitHub's REST error form, {"message": ..., "documentation_url": ...}, with `status`.
    static FakeReply restError(int status, const QString& message);
    /// The headers announce `body` whole, the connection closes after `sentBytes` of it.
    static FakeReply truncated(QByteArray body, qsizetype sentBytes);
    /// Never answers; gh waits until it is killed.
    static FakeReply hang();
    /// Closes the connection as soon as the request has arrived.
    static FakeReply closeConnection();

    FakeReply withHeader(QByteArray name, QByteArray value) const;
    /// Adds `Link: <url>; rel="next"`, the header `gh api --paginate` follows.
    FakeReply withNextPage(const QString& url) const;
};
