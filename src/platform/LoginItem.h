#pragma once

/// The application's own entry among the programs started when the user logs in.
/// The system's record is the only truth: nothing about it is cached.
class LoginItem {
public:
    enum class Status { enabled, notRegistered, requiresApproval, notFound };

    virtual ~LoginItem() = default;

    /// Asks the system afresh at each call.
    virtual Status status() const = 0;
    /// Throws LoginItemError with a readable message when the entry cannot be written.
    virtual void registerItem() = 0;
    /// Throws LoginItemError with a readable message when the entry cannot be removed.
    /// Removing an entry that does not exist succeeds.
    virtual void unregisterItem() = 0;
};
