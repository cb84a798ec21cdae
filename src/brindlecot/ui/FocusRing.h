#pragma once

#include <QtGlobal>

class QPainter;
class QRectF;
class QStyleOption;
class QWidget;

/// Keyboard focus as the window draws it: a ring in the accent colour, shown only while focus
/// came from the keyboard (Tab, Backtab, the list's arrows). A click in the window hides it
/// again (the window clears its keyboard-focus mark), as desktop lists and buttons do.
class FocusRing {
public:
    static constexpr qreal width = 2;

    /// `widget` has focus, and its window last moved focus by the keyboard.
    static bool isShown(const QWidget* widget);
    /// The same for what a style option describes (an item of a view, a control).
    static bool isShown(const QStyleOption& option);
    /// Strokes the ring inside `rect`, its outer edge on `rect`'s edge.
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, bool dark);
};
