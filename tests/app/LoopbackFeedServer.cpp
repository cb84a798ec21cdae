#include "LoopbackFeedServer.h"

#include <QHostAddress>

LoopbackFeedServer::LoopbackFeedServer(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackFeedServer::accept);
}

bool LoopbackFeedServer::listen() {
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackFeedServer::address(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    url.setPath(path);
    return url;
}

void LoopbackFeedServer::setResponse(int status, QByteArray body) {
    m_status = status;
    m_body = std::move(body);
}

void LoopbackFeedServer::release() {
    const auto held = std::exchange(m_held, {});
    for (const QPointer<QTcpSocket>& socket : held) {
        if (socket)
            answer(socket);
    }
}

void LoopbackFeedServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty("request", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackFeedServer::readRequest(QTcpSocket* socket) {
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    ++m_requestCount;
    m_lastRequestHead = request.left(end);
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
    }
}

void LoopbackFeedServer::answer(QTcpSocket* socket) {
    QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) +
                          " Status\r\n"
                          "Content-Type: application/json\r\n"
                          "Content-Length: " +
                          QByteArray::number(m_body.size()) +
                          "\r\n"
                          "Connection: close\r\n\r\n" +
                          m_body;
    socket->write(response);
    socket->disconnectFromHost();
}
