/*
 * Answers notification requests from scripted state, with one shared gate, waitWhileHeld(), in
 * front of each asynchronous answer. Failures, grants and the status are read after the gate, so a
 * test can still change them while a call waits. Simulated responses go straight to the delegate
 * and do not pass the gate.
 */
#include "support/platform/FakeNotificationCenter.h"

#include "platform/NotificationCenterError.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<void> FakeNotificationCenter::waitWhileHeld() {
    // The flag is checked once, on entry. releaseRequests() therefore lets the present waiters go
    // although the hold stays on, and calls made afterwards wait again.
    if (!m_holds)
        co_return;
    ++m_held;
    co_await qCoro(this, &FakeNotificationCenter::released);
    --m_held;
}

void FakeNotificationCenter::setHoldsRequests(bool holds) {
    // Cleared before the signal, so that a resumed caller that asks again at once is not held.
    m_holds = holds;
    if (!holds)
        Q_EMIT released();
}

void FakeNotificationCenter::releaseRequests() {
    Q_EMIT released();
}

QCoro::Task<NotificationCenter::AuthorizationStatus> FakeNotificationCenter::authorizationStatus() {
    ++m_statusCalls;
    co_await waitWhileHeld();
    co_return m_status;
}

QCoro::Task<bool> FakeNotificationCenter::requestAuthorization(AuthorizationOptions options) {
    m_authorizationRequests.append(options);
    co_await waitWhileHeld();
    if (m_authorizationFailure)
        throw NotificationCenterError(*m_authorizationFailure);
    m_status = m_grants ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
    co_return m_grants;
}

QCoro::Task<void> FakeNotificationCenter::add(NotificationRequest request) {
    co_await waitWhileHeld();
    if (m_addFailure)
        throw NotificationCenterError(*m_addFailure);
    m_posted.append(request);
    Q_EMIT requestPosted(request);
}

int FakeNotificationCenter::simulateResponse(const QString& actionIdentifier,
                                             const NotificationRequest& request) {
    if (m_delegate == nullptr)
        return 0;
    const int before = *m_completions;
    // The handler shares ownership of the counter, so a delegate may keep it and call it later,
    // even after this object is gone.
    std::shared_ptr<int> completions = m_completions;
    m_delegate->didReceive(NotificationResponse{actionIdentifier, request},
                           [completions] { ++*completions; });
    return *m_completions - before;
}

bool FakeNotificationCenter::simulateClick(const QString& identifier) {
    // Searches from the newest post backwards, because several posts can carry the same
    // identifier.
    for (auto it = m_posted.crbegin(); it != m_posted.crend(); ++it) {
        if (it->identifier == identifier) {
            simulateResponse(NotificationResponse::defaultActionIdentifier(), *it);
            return true;
        }
    }
    return false;
}
