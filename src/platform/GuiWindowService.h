#pragma once

#include "platform/WindowService.h"

class QWindow;

/// The window service over the QGuiApplication's own windows (widget windows included).
///
/// A window attached to another (a dialog or menu whose transient parent is set) stands for
/// the window it is attached to, up to the first window attached to none.
///
/// It hides and shows the QWindow itself: a widget's window must go through its widget
/// instead, which a widget application's own service does on top of this one.
class GuiWindowService : public WindowService {
public:
    WindowHandle keyWindowOrSheetParent() const override;
    WindowHandle firstVisibleFocusableWindow() const override;
    void orderOut(WindowHandle window) override;
    void bringBack(WindowHandle window) override;

    static WindowHandle handle(QWindow* window);
    /// The live window the handle names, or nullptr when it has been destroyed.
    static QWindow* window(WindowHandle handle);
};
