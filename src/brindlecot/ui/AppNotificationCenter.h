#pragma once

#include <memory>

class NotificationCenter;

/// The process's one notification center: the window's notifier posts through it and the
/// application installs the click delegate on it, so clicks reach the delegate.
class AppNotificationCenter {
public:
    static std::shared_ptr<NotificationCenter> shared();
};
