#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/// An error carrying one user-facing message, which is also its description: what()
/// is the message in UTF-8, nothing added.
class ProviderError : public std::exception {
public:
    explicit ProviderError(QString message);

    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
