#include "github_provider/ProcessCommandRunner.h"

#include "github_provider/CommandErrors.h"
#include "pull_request_model/CancellationError.h"
#include "pull_request_model/ProviderError.h"

#include <QMetaObject>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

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
    std::optional<QString> launchError;
    std::optional<QString> readError;
};

/// Deletes through the event loop: the run's objects may still be delivering the very
/// event that resumed the frame when it ends.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T> using LaterPointer = std::unique_ptr<T, DeleteLater>;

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
    QProcess* child = process.get();
    QObject::connect(child, &QProcess::readyReadStandardOutput, child,
                     [state, child] { state->standardOutput += child->readAllStandardOutput(); });
    QObject::connect(child, &QProcess::readyReadStandardError, child,
                     [state, child] { state->standardError += child->readAllStandardError(); });
    QObject::connect(child, &QProcess::started, child, [state] { state->wakeup.notify(); });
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
    while (!state->exited && !state->launchError) {
        // A child started after the run was told to end is terminated as soon as it runs.
        const bool mustEnd = state->earlyEnd != EarlyEnd::none;
        if (mustEnd && !terminationRequested && child->state() == QProcess::Running) {
            child->terminate();
            terminationRequested = true;
            killTimer->start();
        }
        if (std::exchange(state->killDue, false) && child->state() != QProcess::NotRunning)
            child->kill();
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
