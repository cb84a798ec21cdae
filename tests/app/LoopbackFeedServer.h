#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

/// A plain-HTTP server on 127.0.0.1 that answers every request with one fixed response, or
/// holds requests unanswered until release() so that a test can look at a check while it runs.
class LoopbackFeedServer : public QObject {
    Q_OBJECT

public:
    enum class Mode { answer, hold, hangUp };

    explicit LoopbackFeedServer(QObject* parent = nullptr);

    bool listen();
    QUrl address(const QString& path = QStringLiteral("/linux.json")) const;

    void setResponse(int status, QByteArray body);
    void setMode(Mode mode) { m_mode = mode; }
    /// Answers the requests held so far with the current response.
    void release();

    int requestCount() const { return m_requestCount; }
    QByteArray lastRequestHead() const { return m_lastRequestHead; }

private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    Mode m_mode = Mode::answer;
    int m_status = 200;
    QByteArray m_body;
    int m_requestCount = 0;
    QByteArray m_lastRequestHead;
    QList<QPointer<QTcpSocket>> m_held;
};
