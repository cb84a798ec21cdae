#pragma once

#include "platform/LoginItem.h"

#include <QString>

#include <optional>

/// A scriptable login item. Registering makes it enabled and unregistering not registered,
/// unless a failure is set (then it throws LoginItemError with that message and the status
/// stays) or a status after the request is forced (to stand for a system that still waits for
/// the user's approval).
class FakeLoginItem : public LoginItem {
public:
    Status status() const override;
    void registerItem() override;
    void unregisterItem() override;

    void setStatus(Status status) { m_status = status; }
    void setRegisterFailure(std::optional<QString> message) {
        m_registerFailure = std::move(message);
    }
    void setUnregisterFailure(std::optional<QString> message) {
        m_unregisterFailure = std::move(message);
    }
    /// The status that a successful register or unregister leaves; nothing for the natural one.
    void setStatusAfterRequest(std::optional<Status> status) { m_statusAfterRequest = status; }

    int statusCalls() const { return m_statusCalls; }
    int registerCalls() const { return m_registerCalls; }
    int unregisterCalls() const { return m_unregisterCalls; }

private:
    Status m_status = Status::notRegistered;
    std::optional<QString> m_registerFailure;
    std::optional<QString> m_unregisterFailure;
    std::optional<Status> m_statusAfterRequest;
    mutable int m_statusCalls = 0;
    int m_registerCalls = 0;
    int m_unregisterCalls = 0;
};
