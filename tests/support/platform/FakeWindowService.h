#pragma once

#include "platform/WindowService.h"

#include "support/platform/PlatformEventLog.h"

#include <QHash>
#include <QList>

/// Windows that exist only as numbers, in the order they were added. Hiding the key window
/// leaves no key window; bringing one back shows it and makes it key.
class FakeWindowService : public WindowService {
public:
    explicit FakeWindowService(PlatformEventLog* log = nullptr);

    WindowHandle keyWindowOrSheetParent() const override;
    WindowHandle firstVisibleFocusableWindow() const override;
    void orderOut(WindowHandle window) override;
    void bringBack(WindowHandle window) override;

    /// A new window (handles count from 1).
    WindowHandle addWindow(bool visible = true, bool focusable = true);
    void setKeyWindow(WindowHandle window) { m_key = window; }
    /// Attaches `sheet` to `parent`, so that while the sheet is key its parent stands for it.
    void attachSheet(WindowHandle sheet, WindowHandle parent) {
        m_sheetParents.insert(sheet.value, parent);
    }

    WindowHandle keyWindow() const { return m_key; }
    bool isVisible(WindowHandle window) const;
    QList<WindowHandle> orderedOut() const { return m_orderedOut; }
    QList<WindowHandle> broughtBack() const { return m_broughtBack; }

private:
    struct Window {
        bool visible;
        bool focusable;
    };

    Window* find(WindowHandle window);

    PlatformEventLog* m_log;
    QList<Window> m_windows;
    QHash<quintptr, WindowHandle> m_sheetParents;
    WindowHandle m_key;
    QList<WindowHandle> m_orderedOut;
    QList<WindowHandle> m_broughtBack;
};
