/*
 * Accepts loopback connections, gathers bytes on each socket until a request head is complete,
 * then lets the current mode decide what happens to the connection. Plain and TLS listeners share
 * one pointer and one accept path, so the rest of the code differs only in the URL scheme.
 * Response and mode are read when a request is handled or released, so changing them affects later
 * replies without listening again. One of the listen methods has to succeed before the address is
 * usable.
 */
#include "LoopbackFeedServer.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>

namespace {

// What the endless mode keeps queued on a connection: JSON white space, which never ends a
// document.
constexpr qint64 endlessChunk = 16 * 1024;

} // namespace

LoopbackFeedServer::LoopbackFeedServer(QObject* parent)
    : QObject(parent) {}

bool LoopbackFeedServer::listen() {
    m_server = std::make_unique<QTcpServer>();
    m_secure = false;
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &LoopbackFeedServer::accept);
    // Port 0 lets the system pick a free port, which address() reads back from the server.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

bool LoopbackFeedServer::listenSecurely(const QSslCertificate& certificate, const QSslKey& key) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    m_server = std::move(server);
    m_secure = true;
    // A TLS connection is pending only once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &LoopbackFeedServer::accept);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackFeedServer::address(const QString& path) const {
    QUrl url;
    url.setScheme(m_secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server ? m_server->serverPort() : 0);
    url.setPath(path);
    return url;
}

void LoopbackFeedServer::setResponse(int status, QByteArray body, QByteArray headers) {
    m_status = status;
    m_body = std::move(body);
    m_headers = std::move(headers);
}

void LoopbackFeedServer::release() {
    // The list is emptied before answering, so each held request is answered at most once. Entries
    // whose socket has since been deleted are null and skipped.
    const auto held = std::exchange(m_held, {});
    for (const QPointer<QTcpSocket>& socket : held) {
        if (socket)
            answer(socket);
    }
}

void LoopbackFeedServer::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // The server owns its pending sockets; reparenting lets a connection outlive a replaced
        // m_server.
        socket->setParent(this);
        socket->setProperty("request", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Whatever came with the handshake is already waiting.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void LoopbackFeedServer::readRequest(QTcpSocket* socket) {
    // A head may arrive in pieces, even with its blank line split, so the whole buffer is searched
    // each time.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    ++m_requestCount;
    m_lastRequestHead = request.left(end);
    // Bytes after the blank line are dropped, so a request body read along with the head is
    // ignored.
    socket->setProperty("request", QByteArray());
    switch (m_mode) {
    case Mode::answer:
        answer(socket);
        return;
    case Mode::hold:
        m_held.append(socket);
        return;
    case Mode::hangUp:
        socket->abort();
        return;
    case Mode::endless:
        answerEndlessly(socket);
        return;
    }
}

void LoopbackFeedServer::answer(QTcpSocket* socket) {
    QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) +
                          " Status\r\n"
                          "Content-Type: application/json\r\n"
                          "Content-Length: " +
                          QByteArray::number(m_body.size()) + "\r\n" + m_headers +
                          "Connection: close\r\n\r\n" + m_body;
    socket->write(response);
    // Closes only after the queued response has been written.
    socket->disconnectFromHost();
}

void LoopbackFeedServer::answerEndlessly(QTcpSocket* socket) {
    // No length: the body lasts until the connection closes, which this side never does.
    socket->write("HTTP/1.1 200 Status\r\n"
                  "Content-Type: application/json\r\n"
                  "Connection: close\r\n\r\n{\"version\": \"4.5.6\", ");
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { writeMore(socket); });
    writeMore(socket);
}

void LoopbackFeedServer::writeMore(QTcpSocket* socket) {
    // Tops up once at most 16384 bytes are queued, so the queue stays within 32768 however slowly
    // the client reads.
    if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > endlessChunk)
        return;
    socket->write(QByteArray(endlessChunk, ' '));
    m_endlessBytesWritten += endlessChunk;
}
