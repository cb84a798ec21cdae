/*
 * Defines the category once, so that files including the header share one filter.
 */
#include "brindlecot_direct/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "brindlecot.app", QtWarningMsg)
