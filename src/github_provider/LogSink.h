#pragma once

#include <QString>

/// Where the provider's trace lines go. The search writes one whole line per call; the
/// sink adds nothing and drops nothing.
class LogSink {
public:
    virtual ~LogSink() = default;

    virtual void write(const QString& line) = 0;
};
