#pragma once

#include "platform/UrlOpener.h"

/// Opens addresses through the desktop's handler (xdg-open and its portal).
class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};
