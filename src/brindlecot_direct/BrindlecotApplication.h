#pragma once

/// Start-up work that must be done once, before any view exists.
class BrindlecotApplication {
public:
    /// Registers the bundle's fonts (so the first window already uses "Geist"), then installs
    /// the notification delegate on the process's notification center (so it is in place
    /// before the model can post anything), then has every hand-over to another application
    /// hide and bring back the application's widgets through WidgetWindowService. Main
    /// thread, once.
    static void initialize();
};
