/*
 * Keeps the message's UTF-8 bytes beside it, so what() converts nothing when called.
 */
#include "pull_request_model/ProviderError.h"

#include <utility>

// m_utf8 reads the member, since the parameter is already moved from; m_message must therefore
// stay declared first.
ProviderError::ProviderError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8()) {}
