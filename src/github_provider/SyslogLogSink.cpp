/*
 * Converts each line to UTF-8 and hands it to syslog.
 */
#include "github_provider/SyslogLogSink.h"

#include <syslog.h>

void SyslogLogSink::write(const QString& line) {
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}
