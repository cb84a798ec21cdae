#pragma once

#include <QLoggingCategory>

/// The one logging category of the application shell: warnings and worse by default; more with
/// QT_LOGGING_RULES="brindlecot.app.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
