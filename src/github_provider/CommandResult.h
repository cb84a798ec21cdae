#pragma once

#include <QByteArray>
#include <QtGlobal>

/// The outcome of one child process. `status` is what the process facility reports, never
/// adjusted: the exit code of a normal exit; for a child ended by a signal, QProcess's
/// exitCode() after a CrashExit (the runner's choice, see ProcessCommandRunner). Either
/// stream is empty when the child wrote nothing to it.
struct CommandResult {
    qint32 status = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};
