#pragma once

#include <QLoggingCategory>

/// The one logging category of the window and its resources: warnings and worse by default; more
/// with QT_LOGGING_RULES="brindlecot.ui.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcUi)
