#pragma once

#include <QByteArray>
#include <QtGlobal>

/// The outcome of one child process. `status` is what the process facility reports, never
/// adjusted: the exit code of a normal exit; for a child ended by a signal, the signal's
/// number as QProcess's exitCode() gives it after a CrashExit. Either stream is empty when
/// the child wrote nothing to it.
struct CommandResult {
    qint32 status = 0;
    QByteArray standardOutput;
    QByteArray standardError;
};
