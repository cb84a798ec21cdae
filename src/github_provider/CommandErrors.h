#pragma once

#include <QString>

#include <stdexcept>

/// The program could not be started (missing file, not executable, no resources). `what()`
/// names the program and carries the process facility's own reason, e.g.
/// "Could not start /usr/bin/gh (execvp: No such file or directory).".
class CommandLaunchError : public std::runtime_error {
public:
    explicit CommandLaunchError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

/// The output of a started program could not be read. `what()` is the facility's description.
class CommandReadError : public std::runtime_error {
public:
    explicit CommandReadError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};
