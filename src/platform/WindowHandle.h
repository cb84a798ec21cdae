#pragma once

#include <QtGlobal>

#include <cstddef>

/// Names one of the application's top-level windows. A handle to a window that has since
/// been destroyed is harmless: operations on it do nothing. The empty handle names none.
struct WindowHandle {
    quintptr value = 0;

    explicit operator bool() const { return value != 0; }
    friend bool operator==(const WindowHandle&, const WindowHandle&) = default;
};
