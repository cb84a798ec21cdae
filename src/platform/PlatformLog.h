#pragma once

#include <QLoggingCategory>

/// The one logging category of the platform layer: warnings and worse by default; more with
/// QT_LOGGING_RULES="brindlecot.platform.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
