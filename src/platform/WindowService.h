#pragma once

#include "platform/WindowHandle.h"

/// The application's own windows, as far as handing the user over to another application
/// needs them: which window to hide, hiding it, and bringing it back.
class WindowService {
public:
    virtual ~WindowService() = default;

    /// The window that has the keyboard focus, or, when that is a dialog attached to another
    /// window (a sheet), the window it is attached to; empty when no window has the focus.
    virtual WindowHandle keyWindowOrSheetParent() const = 0;
    /// The first window, in the application's own order, that is shown and can take the
    /// keyboard focus; empty when there is none.
    virtual WindowHandle firstVisibleFocusableWindow() const = 0;
    /// Hides the window without closing it.
    virtual void orderOut(WindowHandle window) = 0;
    /// Shows the window again, raises it and gives it the keyboard focus.
    virtual void bringBack(WindowHandle window) = 0;
};
