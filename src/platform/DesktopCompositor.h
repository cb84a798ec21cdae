#pragma once

struct xcb_connection_t;

/// Whether a compositing manager draws the desktop, so that the transparent pixels of a window
/// show what lies beneath it. A Wayland session always composites; on X11 a compositing
/// manager owns the selection "_NET_WM_CM_S<screen>"; other platforms (offscreen, minimal, a
/// frame buffer) have none.
class DesktopCompositor {
public:
    /// Asks the application's own display connection anew on every call: a compositor may come
    /// and go while the application runs.
    static bool isRunning();

    /// Whether the compositing-manager selection of X screen `screen` has an owner.
    static bool ownsSelection(xcb_connection_t* connection, int screen);
};
