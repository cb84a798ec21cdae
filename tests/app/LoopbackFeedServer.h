#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

/// An HTTP server on 127.0.0.1 (plain, or https with a given certificate) that answers every
/// request with one fixed response, holds requests unanswered until release() so that a test
/// can look at a check while it runs, or sends a body that never ends.
class LoopbackFeedServer : public QObject {
    Q_OBJECT

public:
    enum class Mode { answer, hold, hangUp, endless };

    explicit LoopbackFeedServer(QObject* parent = nullptr);

    bool listen();
    /// Serves https with `certificate` (which must name 127.0.0.1) instead.
    bool listenSecurely(const QSslCertificate& certificate, const QSslKey& key);
    QUrl address(const QString& path = QStringLiteral("/linux.json")) const;

    /// `headers`: further header lines, each ending in "\r\n".
    void setResponse(int status, QByteArray body, QByteArray headers = {});
    void setMode(Mode mode) { m_mode = mode; }
    /// Answers the requests held so far with the current response.
    void release();

    int requestCount() const { return m_requestCount; }
    QByteArray lastRequestHead() const { return m_lastRequestHead; }
    /// Bytes of body written by the endless mode so far, over all connections.
    qint64 endlessBytesWritten() const { return m_endlessBytesWritten; }

private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket);
    void answerEndlessly(QTcpSocket* socket);
    void writeMore(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_secure = false;
    Mode m_mode = Mode::answer;
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_headers;
    int m_requestCount = 0;
    QByteArray m_lastRequestHead;
    QList<QPointer<QTcpSocket>> m_held;
    qint64 m_endlessBytesWritten = 0;
};
