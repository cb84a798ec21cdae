#pragma once

#include "brindlecot/services/ExternalNavigationError.h"
#include "platform/LoginItemError.h"
#include "platform/NotificationCenterError.h"
#include "pull_request_model/ProviderError.h"

#include <QString>

#include <exception>

/// The text users see for a failure: the message of the system's own errors, what() of
/// anything else.
inline QString describeError(const std::exception& error) {
    if (const auto* provider = dynamic_cast<const ProviderError*>(&error))
        return provider->message();
    if (const auto* navigation = dynamic_cast<const ExternalNavigationError*>(&error))
        return navigation->message();
    if (const auto* login = dynamic_cast<const LoginItemError*>(&error))
        return login->message();
    if (const auto* notification = dynamic_cast<const NotificationCenterError*>(&error))
        return notification->message();
    return QString::fromUtf8(error.what());
}
