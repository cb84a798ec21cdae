/*
 * Defines the platform logging category, with debug and info off by default.
 */
#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(lcPlatform, "brindlecot.platform", QtWarningMsg)
