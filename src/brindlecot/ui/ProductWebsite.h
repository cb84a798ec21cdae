#pragma once

#include <QUrl>

/// The product's website: opened by the header's wordmark and by the "Help" item.
inline QUrl productWebsite() {
    return QUrl(QStringLiteral("https://brindlecot.app"));
}
