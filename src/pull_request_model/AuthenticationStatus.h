#pragma once

#include <QString>

#include <optional>

/// The outcome of an authentication check: a value, never an error. No JSON form.
class AuthenticationStatus {
public:
    enum class Kind { authenticated, notAuthenticated, unavailable };

    /// Signed in; `account` is the login when it could be found. An absent account is not
    /// equal to an empty one.
    static AuthenticationStatus authenticated(std::optional<QString> account);
    /// The client is there but not signed in; `message` is shown to the user.
    static AuthenticationStatus notAuthenticated(QString message);
    /// The service cannot be reached at all; `message` is shown to the user.
    static AuthenticationStatus unavailable(QString message);

    Kind kind() const { return m_kind; }
    /// Only for `authenticated`; absent for the other kinds.
    std::optional<QString> account() const { return m_account; }
    /// Empty for `authenticated`.
    QString message() const { return m_message; }

    friend bool operator==(const AuthenticationStatus&, const AuthenticationStatus&) = default;

private:
    AuthenticationStatus(Kind kind, std::optional<QString> account, QString message);

    Kind m_kind = Kind::unavailable;
    std::optional<QString> m_account;
    QString m_message;
};
