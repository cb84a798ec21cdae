#pragma once

#include "platform/GuiWindowService.h"

class QWidget;
class QWindow;

/// The window service of an application whose windows are widgets. Hiding a widget's window
/// behind the widget's back leaves the widget neither shown nor hidden, and every later show()
/// of it does nothing; so a window that belongs to a top-level widget is hidden and brought
/// back through its widget. Other windows are handled as GuiWindowService does.
class WidgetWindowService : public GuiWindowService {
public:
    void orderOut(WindowHandle window) override;
    void bringBack(WindowHandle window) override;

    /// The top-level widget whose window `window` is; null for none (or a null window).
    static QWidget* widget(const QWindow* window);
};
