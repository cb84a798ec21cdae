#pragma once

#include <QString>

/// The desktop's general clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    /// Replaces the whole clipboard content with `text` as plain text.
    virtual void setText(const QString& text) = 0;
};
