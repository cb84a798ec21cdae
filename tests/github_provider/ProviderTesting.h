#pragma once

// Small helpers shared by the provider tests: a scripted stand-in at the CommandRunning
// seam, a log sink that keeps its lines, and a way to await a coroutine with its outcome.

#include "github_provider/CommandRunning.h"
#include "github_provider/LogSink.h"
#include "pull_request_model/CancellationError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

/// Answers each run with the next scripted step and records what was asked.
class ScriptedCommandRunner : public CommandRunning {
public:
    struct Call {
        QString executable;
        QStringList arguments;
    };
    /// A step either gives a result or throws.
    using Step = std::function<CommandResult(const Call&)>;

    void add(CommandResult result) {
        m_steps.append([result](const Call&) { return result; });
    }
    void addSuccess(QByteArray standardOutput) {
        add(CommandResult{0, std::move(standardOutput), {}});
    }
    void addFailure(qint32 status, QByteArray standardError) {
        add(CommandResult{status, {}, std::move(standardError)});
    }
    void addStep(Step step) { m_steps.append(std::move(step)); }

    QCoro::Task<CommandResult> run(QString executable, QStringList arguments,
                                   std::stop_token stop) override {
        throwIfCancelled(stop);
        const Call call{executable, arguments};
        calls.append(call);
        if (m_steps.isEmpty())
            throw std::runtime_error("no scripted reply left");
        const Step step = m_steps.takeFirst();
        co_return step(call);
    }

    QList<Call> calls;

private:
    QList<Step> m_steps;
};

class CapturingLogSink : public LogSink {
public:
    void write(const QString& line) override { lines.append(line); }

    QStringList lines;
};

/// How an awaited coroutine ended: with a value or with an exception.
template <typename T> struct Outcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
    QString errorText;

    template <typename E> bool failedWith() const {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

template <typename T>
QCoro::Task<void> collectOutcome(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        outcome->value = co_await std::move(task);
    } catch (const std::exception& error) {
        outcome->error = std::current_exception();
        outcome->errorText = QString::fromUtf8(error.what());
    }
    outcome->done = true;
}

/// Runs the event loop until the task has ended (or `limit` has passed; `done` then stays
/// false, which the caller checks).
template <typename T>
Outcome<T> awaitOutcome(QCoro::Task<T> task,
                        std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    auto outcome = std::make_shared<Outcome<T>>();
    collectOutcome(std::move(task), outcome);
    QDeadlineTimer deadline(limit);
    while (!outcome->done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return *outcome;
}
