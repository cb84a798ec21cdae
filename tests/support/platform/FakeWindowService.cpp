/*
 * Models windows as entries of a list plus one key handle. A handle is the list index plus one, so
 * entries are never removed: orderOut() just clears the visible flag, and bringBack() can use the
 * same handle later.
 */
#include "support/platform/FakeWindowService.h"

FakeWindowService::FakeWindowService(PlatformEventLog* log)
    : m_log(log) {}

WindowHandle FakeWindowService::keyWindowOrSheetParent() const {
    if (!m_key)
        return {};
    // Follows one sheet link only; a key window without a link is returned itself.
    return m_sheetParents.value(m_key.value, m_key);
}

WindowHandle FakeWindowService::firstVisibleFocusableWindow() const {
    for (qsizetype index = 0; index < m_windows.size(); ++index) {
        if (m_windows[index].visible && m_windows[index].focusable)
            return WindowHandle{static_cast<quintptr>(index + 1)};
    }
    return {};
}

void FakeWindowService::orderOut(WindowHandle window) {
    // Recorded before the lookup, so a handle that matches no window still appears in the list and
    // the log.
    m_orderedOut.append(window);
    if (m_log != nullptr)
        m_log->events.append(QStringLiteral("orderOut:%1").arg(window.value));
    if (Window* found = find(window))
        found->visible = false;
    if (m_key == window)
        m_key = {};
}

void FakeWindowService::bringBack(WindowHandle window) {
    m_broughtBack.append(window);
    if (m_log != nullptr)
        m_log->events.append(QStringLiteral("bringBack:%1").arg(window.value));
    if (Window* found = find(window)) {
        found->visible = true;
        m_key = window;
    }
}

WindowHandle FakeWindowService::addWindow(bool visible, bool focusable) {
    m_windows.append(Window{visible, focusable});
    return WindowHandle{static_cast<quintptr>(m_windows.size())};
}

bool FakeWindowService::isVisible(WindowHandle window) const {
    return window && window.value <= static_cast<quintptr>(m_windows.size()) &&
           m_windows[window.value - 1].visible;
}

FakeWindowService::Window* FakeWindowService::find(WindowHandle window) {
    if (!window || window.value > static_cast<quintptr>(m_windows.size()))
        return nullptr;
    // Handle 1 is index 0. The pointer is for immediate use, since a later addWindow() may move
    // the list's storage.
    return &m_windows[window.value - 1];
}
