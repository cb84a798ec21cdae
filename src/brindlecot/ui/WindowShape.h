#pragma once

#include <QPainterPath>
#include <QRegion>
#include <QSize>

class QColor;
class QPainter;
class QWidget;

/// The menu window's rounded edge (radius 16), which its dark outline follows. Where a
/// compositor runs, the window is translucent and the surfaces that reach its edge paint only
/// inside the outline, antialiased; elsewhere a mask of the outline cuts the corners off.
/// Either way nothing shows outside the outline.
class WindowShape {
public:
    static constexpr qreal cornerRadius = 16;

    static QPainterPath outline(const QSize& size);
    /// The outline as whole pixels, for a window mask.
    static QRegion mask(const QSize& size);

    /// Whether `window` draws its own rounded edge over a transparent background.
    static bool isTranslucent(const QWidget* window);

    /// Makes `window` translucent when a compositor runs: before it is first shown, since
    /// the desktop gives a window its pixel format (with alpha or without) when it is made.
    static void prepare(QWidget* window, bool compositing);
    /// Rounds `window`'s edge for this showing: a mask unless it is translucent and a
    /// compositor runs.
    static void apply(QWidget* window, bool compositing);

    /// Fills what of `widget` lies inside its window's outline with `color`.
    static void fill(QPainter& painter, const QWidget* widget, const QColor& color);
};
