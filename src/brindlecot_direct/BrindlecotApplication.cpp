#include "brindlecot_direct/BrindlecotApplication.h"

#include "brindlecot/services/NotificationPresentationDelegate.h"
#include "brindlecot/ui/AppFonts.h"
#include "brindlecot/ui/AppNotificationCenter.h"
#include "platform/NotificationCenter.h"

void BrindlecotApplication::initialize() {
    AppFonts::registerBundledFonts();
    AppNotificationCenter::shared()->setDelegate(&NotificationPresentationDelegate::shared());
}
