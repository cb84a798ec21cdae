#pragma once

#include <QCoroTask>
#include <QObject>

#include <coroutine>
#include <memory>
#include <stop_token>

/// Awaiting it resumes the coroutine on a later turn of the event loop, so that a task
/// started from an operation runs after that operation has returned, as queued work does.
struct NextEventLoopTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};

/// Shared end marker of one model task; emits ended() once, when the task's frame ends.
class ModelTaskEnd : public QObject {
    Q_OBJECT
public:
    bool hasEnded() const { return m_ended; }
    void markEnded();

Q_SIGNALS:
    void ended();

private:
    bool m_ended = false;
};

/// A handle to one asynchronous task of the menu model: its stop source, and a marker that
/// tells when the task's coroutine has ended, so that others (the notification toggles, the
/// delivery task, tests) can await its end. Copies share the same task; two handles are
/// equal when they refer to the same task.
class ModelTask {
public:
    ModelTask();

    std::stop_token stopToken() const { return m_stop.get_token(); }
    /// Requests stop; the task ends at its next check. Harmless on an ended task.
    void cancel() { m_stop.request_stop(); }
    bool isCancelled() const { return m_stop.stop_requested(); }
    bool hasEnded() const { return m_end->hasEnded(); }
    /// The marker, for QSignalSpy or connections (ended() fires once).
    ModelTaskEnd* endMarker() const { return m_end.get(); }

    /// Returns once `task` has ended (at once when it already has).
    static QCoro::Task<void> waitForEnd(ModelTask task);

    /// Lives in the task's coroutine frame and marks the end when the frame goes away,
    /// whichever way it ends.
    class EndGuard {
    public:
        explicit EndGuard(const ModelTask& task)
            : m_end(task.m_end) {}
        ~EndGuard() { m_end->markEnded(); }
        EndGuard(const EndGuard&) = delete;
        EndGuard& operator=(const EndGuard&) = delete;

    private:
        std::shared_ptr<ModelTaskEnd> m_end;
    };

    friend bool operator==(const ModelTask& a, const ModelTask& b) { return a.m_end == b.m_end; }

private:
    std::stop_source m_stop;
    std::shared_ptr<ModelTaskEnd> m_end;
};
