/*
 * Creates the D-Bus notification center on the first call and gives later callers the same one.
 */
#include "brindlecot/ui/AppNotificationCenter.h"

#include "platform/DBusNotificationCenter.h"

std::shared_ptr<NotificationCenter> AppNotificationCenter::shared() {
    static const std::shared_ptr<NotificationCenter> center =
        std::make_shared<DBusNotificationCenter>();
    return center;
}
