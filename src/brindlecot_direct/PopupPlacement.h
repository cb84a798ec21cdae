#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

/// Where the tray popup goes. Under the tray icon when its geometry is known (above it when
/// the icon sits in the lower half of its screen, as on a bottom panel), else at the pointer
/// in the same way; in both cases centred on the anchor horizontally and then moved, as
/// little as needed, to lie wholly inside the screen's available area (which leaves the
/// panels free). A popup larger than the area keeps its top-left corner inside it.
class PopupPlacement {
public:
    static QPoint topLeft(const QRect& trayIconGeometry, const QPoint& pointer,
                          const QRect& availableArea, const QSize& popupSize);
};
