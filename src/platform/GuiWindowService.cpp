#include "platform/GuiWindowService.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

QWindow* attachmentRoot(QWindow* window)
{
    while (window->transientParent() != nullptr)
        window = window->transientParent();
    return window;
}

bool canTakeFocus(const QWindow* window)
{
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

WindowHandle GuiWindowService::handle(QWindow* window)
{
    return WindowHandle{reinterpret_cast<quintptr>(window)};
}

QWindow* GuiWindowService::window(WindowHandle handle)
{
    if (!handle)
        return nullptr;
    // Only a window that still exists is ever dereferenced.
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow* window : windows) {
        if (reinterpret_cast<quintptr>(window) == handle.value)
            return window;
    }
    return nullptr;
}

WindowHandle GuiWindowService::keyWindowOrSheetParent() const
{
    QWindow* focused = QGuiApplication::focusWindow();
    if (focused == nullptr)
        return {};
    return handle(attachmentRoot(focused));
}

WindowHandle GuiWindowService::firstVisibleFocusableWindow() const
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->isVisible() && canTakeFocus(window))
            return handle(window);
    }
    return {};
}

void GuiWindowService::orderOut(WindowHandle handle)
{
    if (QWindow* target = window(handle))
        target->hide();
}

void GuiWindowService::bringBack(WindowHandle handle)
{
    QWindow* target = window(handle);
    if (target == nullptr)
        return;
    target->show();
    target->raise();
    target->requestActivate();
}
