#include "platform/GuiWindowService.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

// Handles are numbers kept on the window itself, so a window made later at the address of a
// destroyed one never answers to the old handle.
const char* const handleProperty = "_brindlecot_window_handle";

QWindow* attachmentRoot(QWindow* window) {
    while (window->transientParent() != nullptr)
        window = window->transientParent();
    return window;
}

bool canTakeFocus(const QWindow* window) {
    if (window->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return false;
    switch (window->type()) {
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

} // namespace

WindowHandle GuiWindowService::handle(QWindow* window) {
    if (window == nullptr)
        return {};
    static quintptr lastHandle = 0;
    const QVariant stored = window->property(handleProperty);
    if (stored.isValid())
        return WindowHandle{stored.value<quintptr>()};
    const WindowHandle made{++lastHandle};
    window->setProperty(handleProperty, QVariant::fromValue(made.value));
    return made;
}

QWindow* GuiWindowService::window(WindowHandle handle) {
    if (!handle)
        return nullptr;
    // Only a window that still exists is ever dereferenced.
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* window : windows) {
        const QVariant stored = window->property(handleProperty);
        if (stored.isValid() && stored.value<quintptr>() == handle.value)
            return window;
    }
    return nullptr;
}

WindowHandle GuiWindowService::keyWindowOrSheetParent() const {
    QWindow* focused = QGuiApplication::focusWindow();
    if (focused == nullptr)
        return {};
    return handle(attachmentRoot(focused));
}

WindowHandle GuiWindowService::firstVisibleFocusableWindow() const {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->isVisible() && canTakeFocus(window))
            return handle(window);
    }
    return {};
}

void GuiWindowService::orderOut(WindowHandle handle) {
    if (QWindow* target = window(handle))
        target->hide();
}

void GuiWindowService::bringBack(WindowHandle handle) {
    QWindow* target = window(handle);
    if (target == nullptr)
        return;
    target->show();
    target->raise();
    target->requestActivate();
}
