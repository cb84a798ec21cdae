#pragma once

#include "github_provider/LogSink.h"

/// Writes each line to the system log (syslog, and so the journal) at notice level, under
/// the process's own name. The line is passed as an argument, never as a format.
class SyslogLogSink : public LogSink {
public:
    void write(const QString& line) override;
};
