#pragma once

#include "github_provider/CommandResult.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <stop_token>

/// Runs one external program and hands back what it printed and how it ended. The one seam
/// through which the provider and the editor opening start programs, so tests can put a fake
/// in its place.
class CommandRunning {
public:
    virtual ~CommandRunning() = default;

    /// Runs the file at `executable` with `arguments` exactly as given (no shell, no quoting,
    /// no expansion; the program's own name is not part of the list). A non-zero status is an
    /// ordinary result. Throws ProviderError "GitHub CLI request timed out." when the run's
    /// time-out elapses first, CancellationError when `stop` is requested, CommandLaunchError
    /// when the program cannot be started and CommandReadError when its output cannot be read.
    virtual QCoro::Task<CommandResult> run(QString executable, QStringList arguments,
                                           std::stop_token stop) = 0;
};
