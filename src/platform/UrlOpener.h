#pragma once

#include <QUrl>

/// Hands an address to the desktop's default application for it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    /// False when the desktop refused the request; it is never retried.
    virtual bool open(const QUrl& url) = 0;
};
