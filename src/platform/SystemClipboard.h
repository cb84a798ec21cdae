#pragma once

#include "platform/Clipboard.h"

/// The clipboard of the running QGuiApplication.
class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
};
