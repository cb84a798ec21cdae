/*
 * Stands in for the opener that code under test calls: open() keeps the address, logs it when a
 * shared log was given, then returns the preset result, so an address it answers with false is
 * recorded too.
 */
#pragma once

#include "platform/UrlOpener.h"

#include "support/platform/PlatformEventLog.h"

#include <QList>

/// Records every address asked to open; answers with a scriptable result.
class FakeUrlOpener : public UrlOpener {
public:
    explicit FakeUrlOpener(PlatformEventLog* log = nullptr)
        : m_log(log) {}

    bool open(const QUrl& url) override {
        m_opened.append(url);
        if (m_log != nullptr)
            m_log->events.append(QStringLiteral("open:") + url.toString(QUrl::FullyEncoded));
        return m_result;
    }

    void setResult(bool result) { m_result = result; }
    QList<QUrl> opened() const { return m_opened; }

private:
    PlatformEventLog* m_log;
    bool m_result = true;
    QList<QUrl> m_opened;
};
