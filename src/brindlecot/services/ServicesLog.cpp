/*
 * Defines the services' shared logging category, with warnings as its default threshold.
 */
#include "brindlecot/services/ServicesLog.h"

Q_LOGGING_CATEGORY(lcServices, "brindlecot.services", QtWarningMsg)
