#pragma once

#include <QString>

#include <stdexcept>

/// The notification service refused or failed a request; `what()` is its readable reason.
class NotificationCenterError : public std::runtime_error {
public:
    explicit NotificationCenterError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
