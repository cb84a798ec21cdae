#pragma once

#include <QStringList>

/// One ordered record shared by several platform fakes, so a test can check that a window was
/// hidden before an address was opened. Entries look like "orderOut:2", "bringBack:2",
/// "open:https://example.com", "clipboard:text".
struct PlatformEventLog {
    QStringList events;
};
