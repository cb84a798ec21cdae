/*
 * Gives lcUi its one definition, with debug and info messages off by default.
 */
#include "brindlecot/ui/UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "brindlecot.ui", QtWarningMsg)
