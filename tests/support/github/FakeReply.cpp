/*
 * Builds the replies that the fake server sends, as plain values. The JSON factories end in raw(),
 * which sets status, content type and body, while hang and closeConnection set only the delivery
 * mode.
 */
#include "support/github/FakeReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

QByteArray jsonBytes(const QJsonValue& value) {
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A bare scalar: wrap it in an array and cut the brackets off again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // QJsonDocument holds only an array or an object at its top. A null becomes "[null]", and
    // dropping the first and last of its 6 bytes leaves "null".
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

FakeReply FakeReply::json(const QJsonValue& value, int status) {
    return raw(jsonBytes(value), status);
}

FakeReply FakeReply::raw(QByteArray body, int status) {
    FakeReply reply;
    reply.status = status;
    reply.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    reply.body = std::move(body);
    return reply;
}

// The status stays 200 even with messages, since GraphQL reports errors in the body.
FakeReply FakeReply::graphQL(const QJsonValue& data, const QStringList& messages) {
    QJsonObject document{{QStringLiteral("data"), data}};
    if (!messages.isEmpty()) {
        QJsonArray errors;
        for (const QString& message : messages)
            errors.append(QJsonObject{{QStringLiteral("message"), message}});
        document.insert(QStringLiteral("errors"), errors);
    }
    return json(document);
}

FakeReply FakeReply::restError(int status, const QString& message) {
    return json(QJsonObject{{QStringLiteral("message"), message},
                            {QStringLiteral("documentation_url"),
                             QStringLiteral("https://docs.github.com/rest")}},
                status);
}

FakeReply FakeReply::truncated(QByteArray body, qsizetype sentBytes) {
    FakeReply reply = raw(std::move(body));
    reply.delivery = Delivery::truncated;
    // Keeps the count within the body: for 10 bytes, 50 becomes 10 and -1 becomes 0. The size
    // comes from reply.body because the parameter has been moved from.
    reply.truncatedLength = std::clamp<qsizetype>(sentBytes, 0, reply.body.size());
    return reply;
}

FakeReply FakeReply::hang() {
    FakeReply reply;
    reply.delivery = Delivery::hang;
    return reply;
}

FakeReply FakeReply::closeConnection() {
    FakeReply reply;
    reply.delivery = Delivery::close;
    return reply;
}

FakeReply FakeReply::withHeader(QByteArray name, QByteArray value) const {
    // Works on a copy, so a shared base reply stays unchanged and calls can be chained. A repeated
    // name adds a second header and does not replace the first.
    FakeReply reply = *this;
    reply.headers.append(qMakePair(std::move(name), std::move(value)));
    return reply;
}

FakeReply FakeReply::withNextPage(const QString& url) const {
    return withHeader("Link", "<" + url.toUtf8() + ">; rel=\"next\"");
}
