#include "github_provider/ProcessCommandRunner.h"

#include "github_provider/CommandErrors.h"
#include "pull_request_model/CancellationError.h"
#include "pull_request_model/ProviderError.h"

#include <QMetaObject>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <coroutine>
#include <csignal>
#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

/// How long a child may take to exit after SIGTERM before it gets SIGKILL.
constexpr auto killGracePeriod = 3s;

/// Wakes the one coroutine of a run from the event loop, never from inside the signal that
/// asked for it, so the frame may tear down that signal's sender once it runs again.
/// A wake-up while nobody waits is kept, so none is ever lost.
class Wakeup {
public:
    explicit Wakeup(QObject* context)
        : m_context(context) {}

    void notify() {
        if (!m_waiter) {
            m_pending = true;
            return;
        }
        QMetaObject::invokeMethod(
            m_context, [waiter = std::exchange(m_waiter, {})] { waiter.resume(); },
            Qt::QueuedConnection);
    }

    auto next() {
        struct Awaiter {
            Wakeup* wakeup;
            bool await_ready() const noexcept { return std::exchange(wakeup->m_pending, false); }
            void await_suspend(std::coroutine_handle<> waiter) noexcept {
                wakeup->m_waiter = waiter;
            }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    QObject* m_context;
    std::coroutine_handle<> m_waiter;
    bool m_pending = false;
};

/// Why a run was told to end before its child did; the first reason to arrive decides.
enum class EarlyEnd { none, cancelled, timedOut };

/// What the signal handlers of one run learn. Shared with the handlers, so that one firing
/// late (a timer or process that is only deleted later) never touches a finished frame.
struct RunState {
    explicit RunState(QObject* context)
        : wakeup(context) {}

    void endEarly(EarlyEnd reason) {
        if (earlyEnd == EarlyEnd::none)
            earlyEnd = reason;
        wakeup.notify();
    }

    Wakeup wakeup;
    QByteArray standardOutput;
    QByteArray standardError;
    EarlyEnd earlyEnd = EarlyEnd::none;
    bool exited = false;
    bool killDue = false;
    /// The child's process group (its pid), once it has started.
    pid_t group = 0;
    std::optional<QString> launchError;
    std::optional<QString> readError;
};

/// Deletes through the event loop: the run's objects may still be delivering the very
/// event that resumed the frame when it ends.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T> using LaterPointer = std::unique_ptr<T, DeleteLater>;

/// Sends `signal` to every process of the child's group (the child made it, with its own
/// session, before the program started). Only when the group cannot be reached, the child
/// alone gets it.
void signalGroup(pid_t group, QProcess* child, int signal) {
    if (group > 0 && ::kill(-group, signal) == 0)
        return;
    if (child->state() == QProcess::NotRunning)
        return;
    if (signal == SIGKILL)
        child->kill();
    else
        child->terminate();
}

/// Whether any process of the group is left. The group's id stays taken while it has a
/// member, so it names no other group before this says it is empty.
bool groupIsAlive(pid_t group) {
    return group > 0 && (::kill(-group, 0) == 0 || errno == EPERM);
}

LaterPointer<QTimer> makeSingleShot(std::chrono::milliseconds interval) {
    LaterPointer<QTimer> timer(new QTimer);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::max(interval, std::chrono::milliseconds::zero()));
    return timer;
}

} // namespace

ProcessCommandRunner::ProcessCommandRunner(std::chrono::milliseconds timeout)
    : m_timeout(timeout) {}

std::chrono::milliseconds ProcessCommandRunner::timeout() const {
    return m_timeout;
}

QCoro::Task<CommandResult> ProcessCommandRunner::run(QString executable, QStringList arguments,
                                                     std::stop_token stop) {
    // Everything the run needs lives in this frame from here on; the runner itself may be gone
    // before the child has exited.
    LaterPointer<QObject> context(new QObject);
    const auto state = std::make_shared<RunState>(context.get());

    LaterPointer<QProcess> process(new QProcess);
    process->setProgram(executable);
    process->setArguments(arguments);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    // The child leads a session and process group of its own, so that ending the run can
    // reach everything it started; nothing else of its inheritance changes.
    process->setChildProcessModifier([] { ::setsid(); });
    QProcess* child = process.get();
    QObject::connect(child, &QProcess::readyReadStandardOutput, child,
                     [state, child] { state->standardOutput += child->readAllStandardOutput(); });
    QObject::connect(child, &QProcess::readyReadStandardError, child,
                     [state, child] { state->standardError += child->readAllStandardError(); });
    QObject::connect(child, &QProcess::started, child, [state, child] {
        state->group = pid_t(child->processId());
        state->wakeup.notify();
    });
    QObject::connect(child, &QProcess::finished, child, [state] {
        state->exited = true;
        state->wakeup.notify();
    });
    QObject::connect(child, &QProcess::errorOccurred, child,
                     [state, child](QProcess::ProcessError error) {
                         switch (error) {
                         case QProcess::FailedToStart:
                             state->launchError = child->errorString();
                             break;
                         case QProcess::ReadError:
                             state->readError = child->errorString();
                             break;
                         case QProcess::Crashed:
                         case QProcess::Timedout:
                         case QProcess::WriteError:
                         case QProcess::UnknownError:
                             break;
                         }
                         state->wakeup.notify();
                     });

    const auto timeoutTimer = makeSingleShot(m_timeout);
    QObject::connect(timeoutTimer.get(), &QTimer::timeout, timeoutTimer.get(),
                     [state] { state->endEarly(EarlyEnd::timedOut); });
    const auto killTimer = makeSingleShot(killGracePeriod);
    QObject::connect(killTimer.get(), &QTimer::timeout, killTimer.get(), [state] {
        state->killDue = true;
        state->wakeup.notify();
    });

    // May run on any thread, at once when the stop was requested before the run: hand the
    // request to the event loop, which owns everything else of the run.
    QObject* contextObject = context.get();
    std::stop_callback onStop(stop, [state, contextObject] {
        QMetaObject::invokeMethod(
            contextObject, [state] { state->endEarly(EarlyEnd::cancelled); }, Qt::QueuedConnection);
    });

    timeoutTimer->start();
    child->start();

    bool terminationRequested = false;
    bool groupKilled = false;
    for (;;) {
        // A child started after the run was told to end is terminated as soon as it runs.
        const bool mustEnd = state->earlyEnd != EarlyEnd::none;
        if (mustEnd && !terminationRequested && child->state() == QProcess::Running) {
            signalGroup(state->group, child, SIGTERM);
            terminationRequested = true;
            killTimer->start();
        }
        if (std::exchange(state->killDue, false)) {
            signalGroup(state->group, child, SIGKILL);
            groupKilled = true;
        }
        if (state->launchError)
            break;
        // What the child started may outlive it and ignore the termination request: the run
        // ends when nothing of the group is left, or once the group has been killed.
        if (state->exited && (!terminationRequested || groupKilled || !groupIsAlive(state->group)))
            break;
        co_await state->wakeup.next();
    }
    timeoutTimer->stop();
    killTimer->stop();

    switch (state->earlyEnd) {
    case EarlyEnd::cancelled:
        throw CancellationError();
    case EarlyEnd::timedOut:
        throw ProviderError(QStringLiteral("GitHub CLI request timed out."));
    case EarlyEnd::none:
        break;
    }
    if (state->launchError) {
        throw CommandLaunchError(
            QStringLiteral("Could not start %1 (%2).").arg(executable, *state->launchError));
    }
    state->standardOutput += child->readAllStandardOutput();
    state->standardError += child->readAllStandardError();
    if (state->readError)
        throw CommandReadError(*state->readError);
    // A stop requested after the exit may still be queued on its way here; the caller asked to
    // stop, so it gets no result.
    throwIfCancelled(stop);
    // After a crash QProcess reports the number of the signal that ended the child.
    co_return CommandResult{child->exitCode(), state->standardOutput, state->standardError};
}
