#pragma once

#include "github_provider/CommandRunning.h"

#include <chrono>

/// Runs programs as QProcess children on the calling thread's event loop. Each child inherits
/// this process's environment, working folder and standard input, and starts in a session
/// and process group of its own; both output pipes are drained as data arrives, so no amount
/// of output stalls the child.
///
/// A run ends early when its time-out elapses or its stop token is requested: the child's
/// whole process group (the child and whatever it started) is sent SIGTERM, and SIGKILL three
/// seconds later unless the child has exited and nothing of the group is left by then; the
/// run then throws ProviderError "GitHub CLI request timed out." or CancellationError.
/// A time-out that has elapsed wins over a result that arrives after it; whichever of the
/// time-out and the stop request comes first decides which of the two is thrown. A child that
/// ends on its own leaves what it started alone.
///
/// `CommandResult::status` is QProcess's exitCode(): the exit code of a normal exit, and the
/// number of the signal for a child that a signal ended (9 after SIGKILL), which is also what
/// a wait status's termination signal says. The run ends when the child has exited; what a
/// descendant that outlives it writes later into the inherited pipes is not collected.
///
/// The runner holds no state between runs: one runner may serve any number of runs at once,
/// and a run keeps going to its end even when the runner or the caller is destroyed (the
/// coroutine frame owns the child process).
class ProcessCommandRunner : public CommandRunning {
public:
    explicit ProcessCommandRunner(std::chrono::milliseconds timeout);

    std::chrono::milliseconds timeout() const;

    QCoro::Task<CommandResult> run(QString executable, QStringList arguments,
                                   std::stop_token stop) override;

private:
    std::chrono::milliseconds m_timeout;
};
