#pragma once

#include <QCoroTask>

#include <chrono>
#include <stop_token>

/// Suspends the calling coroutine for `duration` on a precise single-shot timer of the
/// current thread's event loop. A stop requested on `stop` (before or during the sleep, from
/// any thread) wakes it at once and it throws CancellationError. A zero or negative duration
/// still yields to the event loop once.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, std::stop_token stop = {});
