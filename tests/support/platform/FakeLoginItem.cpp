/*
 * Counts each call before it can throw, so failed requests count too, and changes the status only
 * after the failure check, where a forced status wins over the natural one.
 */
#include "support/platform/FakeLoginItem.h"

#include "platform/LoginItemError.h"

LoginItem::Status FakeLoginItem::status() const {
    ++m_statusCalls;
    return m_status;
}

void FakeLoginItem::registerItem() {
    ++m_registerCalls;
    if (m_registerFailure)
        throw LoginItemError(*m_registerFailure);
    m_status = m_statusAfterRequest.value_or(Status::enabled);
}

void FakeLoginItem::unregisterItem() {
    ++m_unregisterCalls;
    if (m_unregisterFailure)
        throw LoginItemError(*m_unregisterFailure);
    m_status = m_statusAfterRequest.value_or(Status::notRegistered);
}
