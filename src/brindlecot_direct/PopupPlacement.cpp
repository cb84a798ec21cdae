/*
 * Computes the popup's corner from plain rectangles, without asking for any screen or window.
 */
#include "brindlecot_direct/PopupPlacement.h"

#include <algorithm>

QPoint PopupPlacement::topLeft(const QRect& trayIconGeometry, const QPoint& pointer,
                               const QRect& availableArea, const QSize& popupSize) {
    // The tray's geometry is empty on the StatusNotifierItem path: the pointer is the best anchor.
    const QRect anchor =
        trayIconGeometry.isEmpty() ? QRect(pointer, QSize(1, 1)) : trayIconGeometry;
    const bool opensUpwards = anchor.center().y() > availableArea.center().y();

    int x = anchor.center().x() - popupSize.width() / 2;
    int y = opensUpwards ? anchor.top() - popupSize.height() : anchor.bottom() + 1;

    // In an area spanning x 0 to 1919, a 470-wide popup wanted at 1576 moves to 1450. The outer
    // max has the last word, so left and top win when it cannot fit.
    x = std::max(availableArea.left(), std::min(x, availableArea.right() + 1 - popupSize.width()));
    y = std::max(availableArea.top(), std::min(y, availableArea.bottom() + 1 - popupSize.height()));
    return {x, y};
}
