/*
 * Builds the three outcomes through named factories over one private constructor, so a signed-in
 * status never starts with a message and the other two never start with an account.
 */
#include "pull_request_model/AuthenticationStatus.h"

#include <utility>

AuthenticationStatus::AuthenticationStatus(Kind kind, std::optional<QString> account,
                                           QString message)
    : m_kind(kind)
    , m_account(std::move(account))
    , m_message(std::move(message)) {}

AuthenticationStatus AuthenticationStatus::authenticated(std::optional<QString> account) {
    // The null string compares equal to an empty one, so equality is unaffected.
    return AuthenticationStatus(Kind::authenticated, std::move(account), QString());
}

AuthenticationStatus AuthenticationStatus::notAuthenticated(QString message) {
    return AuthenticationStatus(Kind::notAuthenticated, std::nullopt, std::move(message));
}

AuthenticationStatus AuthenticationStatus::unavailable(QString message) {
    return AuthenticationStatus(Kind::unavailable, std::nullopt, std::move(message));
}
