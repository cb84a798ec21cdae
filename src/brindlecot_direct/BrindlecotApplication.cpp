/*
 * Wires up process-wide services in one static call that keeps no state of its own.
 */
#include "brindlecot_direct/BrindlecotApplication.h"

#include "brindlecot/services/ExternalNavigation.h"
#include "brindlecot/services/NotificationPresentationDelegate.h"
#include "brindlecot/ui/AppFonts.h"
#include "brindlecot/ui/AppNotificationCenter.h"
#include "brindlecot_direct/WidgetWindowService.h"
#include "platform/DesktopUrlOpener.h"
#include "platform/NotificationCenter.h"

#include <memory>

void BrindlecotApplication::initialize() {
    AppFonts::registerBundledFonts();
    AppNotificationCenter::shared()->setDelegate(&NotificationPresentationDelegate::shared());
    // No reference to either object is kept here, so they live only as long as something behind
    // ExternalNavigation holds them.
    ExternalNavigation::setServices(std::make_shared<DesktopUrlOpener>(),
                                    std::make_shared<WidgetWindowService>());
}
