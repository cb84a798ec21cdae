#include "platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void SystemClipboard::setText(const QString& text) {
    // Setting the text replaces every format the clipboard held before.
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
