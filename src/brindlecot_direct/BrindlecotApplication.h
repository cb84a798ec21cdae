#pragma once

/// Start-up work that must be done once, before any view exists.
class BrindlecotApplication {
public:
    /// Registers the bundle's fonts (so the first window already uses "Geist"), then installs
    /// the notification delegate on the process's notification center (so it is in place
    /// before the model can post anything). Main thread, once.
    static void initialize();
};
