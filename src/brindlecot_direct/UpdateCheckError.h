#pragma once

#include <QString>

#include <stdexcept>

/// Why an update check could not say whether a newer version exists. `what()` is the
/// text shown to the user.
class UpdateCheckError : public std::runtime_error {
public:
    explicit UpdateCheckError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
