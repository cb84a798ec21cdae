#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

/// A failure on the way to the editor; `message()` (and `what()`, in UTF-8) is the text the
/// user sees, unchanged.
class ExternalNavigationError : public std::exception {
public:
    explicit ExternalNavigationError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}

    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
