#pragma once

#include "platform/Clipboard.h"

#include "support/platform/PlatformEventLog.h"

#include <QStringList>

/// Holds the clipboard text in memory and records every text put on it.
class FakeClipboard : public Clipboard {
public:
    explicit FakeClipboard(PlatformEventLog* log = nullptr)
        : m_log(log) {}

    void setText(const QString& text) override {
        m_text = text;
        m_history.append(text);
        if (m_log != nullptr)
            m_log->events.append(QStringLiteral("clipboard:") + text);
    }

    QString text() const { return m_text; }
    QStringList history() const { return m_history; }

private:
    PlatformEventLog* m_log;
    QString m_text;
    QStringList m_history;
};
