#pragma once

#include <QString>

#include <stdexcept>

/// Registering or unregistering the login item failed; `what()` is the readable reason.
class LoginItemError : public std::runtime_error {
public:
    explicit LoginItemError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
