/*
 * Hides and brings back windows through the top-level widget that owns them, found by comparing
 * window handles; a window without such a widget goes to the base class.
 */
#include "brindlecot_direct/WidgetWindowService.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

QWidget* WidgetWindowService::widget(const QWindow* window) {
    // A widget not yet given a native window has a null handle, so a null argument would match it
    // below.
    if (window == nullptr)
        return nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* candidate : widgets) {
        if (candidate->windowHandle() == window)
            return candidate;
    }
    return nullptr;
}

void WidgetWindowService::orderOut(WindowHandle handle) {
    if (QWidget* owner = widget(window(handle))) {
        owner->hide();
        return;
    }
    GuiWindowService::orderOut(handle);
}

void WidgetWindowService::bringBack(WindowHandle handle) {
    QWidget* owner = widget(window(handle));
    if (owner == nullptr) {
        GuiWindowService::bringBack(handle);
        return;
    }
    owner->show();
    owner->raise();
    owner->activateWindow();
}
