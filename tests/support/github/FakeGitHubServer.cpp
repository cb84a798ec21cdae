/*
 * Accepts HTTP requests on a local socket, records them and answers each from scripted replies.
 * Incoming bytes gather in a buffer per connection; readFrom cuts whole requests off its front,
 * records each, asks replyFor for an answer and delivers it as the reply's delivery mode says.
 * replyFor tries the one-shot queue, then the routes, then falls back to a 404. Everything runs in
 * socket signals on the event loop, so the lists need no locking as long as they are used from
 * that thread.
 */
#include "support/github/FakeGitHubServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <optional>

// Holds the bytes received but not yet parsed, which may be part of a request or several requests
// in a row.
struct FakeGitHubServer::Connection {
    QByteArray buffer;
    /// A hanging reply was chosen: everything else on this connection is ignored.
    bool hung = false;
};

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Content-Length is taken from the whole body even when the caller sends less of it. The truncated
// delivery relies on that.
QByteArray head(const FakeReply& reply, bool closeAfter) {
    QByteArray text =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (closeAfter)
        text += "Connection: close\r\n";
    return text + "\r\n";
}

// Fills the query and variables only for a POST to /graphql with a JSON object as body. Otherwise
// they stay empty, so a non-empty query fragment cannot match such a request.
void fillGraphQL(RecordedRequest& request) {
    if (request.method != QLatin1String("POST") || request.path() != QLatin1String("/graphql"))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    request.graphQLQuery = object.value(QStringLiteral("query")).toString();
    request.variables = object.value(QStringLiteral("variables")).toObject();
}

/// Parses one request from the front of `buffer`; nullopt while it is incomplete. A head
/// that is not HTTP gives a request with an empty method.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return at the end of the lines, which the
    // trimmed() calls below remove.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // Exactly three parts are needed, as in "GET /user/repos HTTP/1.1". With any other count the
    // method stays empty, which readFrom answers with 400.
    if (requestLine.size() == 3) {
        request.method = QString::fromLatin1(requestLine.at(0));
        request.target = QString::fromUtf8(requestLine.at(1));
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // Skips lines with no colon or no name before it. Names are stored in lower case, so
        // lookups such as "content-length" work however the client spells them.
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                   lines.at(i).mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    const qsizetype bodyStart = headEnd + 4;
    // With the head ending at 100 and a length of 50, the body starts at 104 and 154 bytes are
    // needed. Until then the buffer is left untouched and parsing starts over when more arrives.
    if (buffer.size() < bodyStart + length)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, length);
    // Removes just this request, so bytes of a following one move to the front for the next call.
    buffer.remove(0, bodyStart + length);
    fillGraphQL(request);
    return request;
}

} // namespace

FakeGitHubServer::FakeGitHubServer(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this)) {
    connect(m_server, &QLocalServer::newConnection, this, &FakeGitHubServer::acceptConnections);
    // What `gh auth status` needs to see a valid token.
    route(QStringLiteral("GET"), QStringLiteral("/"), [](const RecordedRequest&) {
        return FakeReply::json(QJsonObject{}).withHeader("X-OAuth-Scopes", "repo, read:org");
    });
    // These routes are added first and replyFor searches from the end, so a test can override them
    // with its own. The login is read when a request comes in, so setViewerLogin works at any time
    // before that.
    routeGraphQL(QStringLiteral("UserCurrent"), [this](const RecordedRequest&) {
        return FakeReply::graphQL(QJsonObject{
            {QStringLiteral("viewer"), QJsonObject{{QStringLiteral("login"), m_viewerLogin}}}});
    });
}

FakeGitHubServer::~FakeGitHubServer() {
    // The sockets go with the server; none may call back into this half-destroyed object.
    for (QLocalSocket* socket : m_connections.keys())
        socket->disconnect(this);
    // Deleted here and not left to QObject's child cleanup, which would run only after the members
    // of this class are gone.
    delete m_server;
}

bool FakeGitHubServer::listen(const QString& socketPath) {
    // A leftover socket file would make listen() fail with an address in use. The access option
    // must also be set before listening to take effect.
    QLocalServer::removeServer(socketPath);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    return m_server->listen(socketPath);
}

QString FakeGitHubServer::socketPath() const {
    return m_server->fullServerName();
}

QString FakeGitHubServer::errorString() const {
    return m_server->errorString();
}

// Leading slashes are dropped, so "/user/repos?page=2" and "user/repos?page=2" give the same
// address.
QString FakeGitHubServer::apiUrl(const QString& pathAndQuery) {
    QString relative = pathAndQuery;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return QStringLiteral("https://api.github.com/") + relative;
}

void FakeGitHubServer::setViewerLogin(const QString& login) {
    m_viewerLogin = login;
}

QString FakeGitHubServer::viewerLogin() const {
    return m_viewerLogin;
}

bool FakeGitHubServer::matches(const RecordedRequest& request, const QString& method,
                               const QString& path) {
    if (request.method != method)
        return false;
    // For example, "/user/repos" accepts the target "/user/repos?page=2", while
    // "/user/repos?page=2" refuses "/user/repos?page=2&per_page=100".
    return path.contains(QLatin1Char('?')) ? request.target == path : request.path() == path;
}

void FakeGitHubServer::enqueue(const QString& method, const QString& path, FakeReply reply) {
    // The lambda copies method and path because it stays in the queue after this call has
    // returned.
    enqueue(
        [method, path](const RecordedRequest& request) { return matches(request, method, path); },
        std::move(reply));
}

void FakeGitHubServer::enqueueGraphQL(const QString& queryFragment, FakeReply reply) {
    enqueue(
        [queryFragment](const RecordedRequest& request) {
            return matches(request, QStringLiteral("POST"), QStringLiteral("/graphql")) &&
                   request.graphQLQuery.contains(queryFragment);
        },
        std::move(reply));
}

void FakeGitHubServer::enqueue(Match match, FakeReply reply) {
    m_queue.append({std::move(match), std::move(reply)});
}

void FakeGitHubServer::route(const QString& method, const QString& path, Handler handler) {
    m_routes.append(
        {[method, path](const RecordedRequest& request) { return matches(request, method, path); },
         std::move(handler)});
}

void FakeGitHubServer::routeGraphQL(const QString& queryFragment, Handler handler) {
    m_routes.append({[queryFragment](const RecordedRequest& request) {
                         return matches(request, QStringLiteral("POST"),
                                        QStringLiteral("/graphql")) &&
                                request.graphQLQuery.contains(queryFragment);
                     },
                     std::move(handler)});
}

qsizetype FakeGitHubServer::pendingReplies() const {
    return m_queue.size();
}

QList<RecordedRequest> FakeGitHubServer::requests() const {
    return m_requests;
}

QList<RecordedRequest> FakeGitHubServer::requests(const QString& method,
                                                  const QString& path) const {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests) {
        if (matches(request, method, path))
            found.append(request);
    }
    return found;
}

QList<RecordedRequest> FakeGitHubServer::graphQLRequests(const QString& queryFragment) const {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request :
         requests(QStringLiteral("POST"), QStringLiteral("/graphql"))) {
        if (request.graphQLQuery.contains(queryFragment))
            found.append(request);
    }
    return found;
}

QList<RecordedRequest> FakeGitHubServer::unmatchedRequests() const {
    return m_unmatched;
}

// Clears only the records. Queued replies and routes stay in force.
void FakeGitHubServer::clearRequests() {
    m_requests.clear();
    m_unmatched.clear();
}

void FakeGitHubServer::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            // The signal can fire while readFrom is still using this socket, so deletion has to
            // wait for the event loop.
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected may raise no further signal, so they
        // are read at once.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void FakeGitHubServer::readFrom(QLocalSocket* socket) {
    // Keeps its own share of the connection: disconnecting inside the loop can remove the hash
    // entry while the buffer and hung flag are still in use.
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection)
        return;
    connection->buffer += socket->readAll();
    // One read may hold several requests, so the loop goes on until the buffer has no whole one
    // left, the connection hangs or it starts closing.
    while (!connection->hung && socket->state() == QLocalSocket::ConnectedState) {
        std::optional<RecordedRequest> request = takeRequest(connection->buffer);
        if (!request)
            return;
        // A malformed request gets 400 directly. It is not recorded and requestReceived is not
        // emitted.
        if (request->method.isEmpty()) {
            socket->write(head(FakeReply::raw("bad request", 400), true) + "bad request");
            socket->disconnectFromServer();
            return;
        }
        const bool closeAfter = request->header("connection").toLower() == "close";
        // Recorded before a reply is chosen, so a route handler already finds the current request
        // in requests().
        m_requests.append(*request);
        const FakeReply reply = replyFor(*request);
        switch (reply.delivery) {
        case FakeReply::Delivery::complete:
            socket->write(head(reply, closeAfter) + reply.body);
            // disconnectFromServer still sends the bytes waiting to be written, so the reply is
            // not cut short.
            if (closeAfter)
                socket->disconnectFromServer();
            break;
        case FakeReply::Delivery::truncated:
            // For a body of 20 bytes and a truncatedLength of 5, the head announces 20 but only 5
            // follow before the connection closes.
            socket->write(head(reply, true) + reply.body.left(reply.truncatedLength));
            socket->disconnectFromServer();
            break;
        case FakeReply::Delivery::hang:
            connection->hung = true;
            break;
        case FakeReply::Delivery::close:
            socket->disconnectFromServer();
            break;
        }
        Q_EMIT requestReceived();
    }
}

FakeReply FakeGitHubServer::replyFor(const RecordedRequest& request) {
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        // The first match leaves the queue for good. Queued replies that do not match are passed
        // over and keep their order.
        if (m_queue.at(i).match(request))
            return m_queue.takeAt(i).reply;
    }
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        if (m_routes.at(i).match(request))
            return m_routes.at(i).handler(request);
    }
    m_unmatched.append(request);
    return FakeReply::restError(404, QStringLiteral("Not Found"));
}
