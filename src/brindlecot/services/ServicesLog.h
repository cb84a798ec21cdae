#pragma once

#include <QLoggingCategory>

/// The one logging category of the services: warnings and worse by default; more with
/// QT_LOGGING_RULES="brindlecot.services.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcServices)
