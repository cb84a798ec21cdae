/*
 * Gives task coroutines their two waits: a hop through the event loop's queue, and a wait for
 * another task's end signal.
 */
#include "brindlecot/model/ModelTask.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QMetaObject>

void NextEventLoopTurn::await_suspend(std::coroutine_handle<> handle) const {
    QCoreApplication* application = QCoreApplication::instance();
    // With no application there is no queue to post to, so the coroutine continues inside this
    // call.
    if (!application) {
        handle.resume();
        return;
    }
    QMetaObject::invokeMethod(
        application, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

void ModelTaskEnd::markEnded() {
    if (m_ended)
        return;
    // Set before the signal, so a slot asking hasEnded() gets true.
    m_ended = true;
    Q_EMIT ended();
}

ModelTask::ModelTask()
    : m_end(std::make_shared<ModelTaskEnd>()) {}

QCoro::Task<void> ModelTask::waitForEnd(ModelTask task) {
    if (task.hasEnded())
        co_return;
    // The copy of the handle in this frame keeps the marker alive while waiting.
    co_await qCoro(task.m_end.get(), &ModelTaskEnd::ended);
}
