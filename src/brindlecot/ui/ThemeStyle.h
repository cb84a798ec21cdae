#pragma once

#include <QProxyStyle>

/// The style of the window's own controls: Fusion, whatever the desktop's style, with the edge
/// of every push button, text field and checkbox in the theme's control border colour (Fusion
/// darkens the surface for it, which vanishes on a dark one), the default button, a checked
/// box and a focused text field in the accent, and keyboard focus as the window's focus ring.
/// Light or dark follows the palette the control is drawn with.
class ThemeStyle : public QProxyStyle {
    Q_OBJECT

public:
    ThemeStyle();

    /// The one instance of the process.
    static ThemeStyle* shared();
    /// Draws `control` (and only it: a style does not pass to children) in this style.
    static void apply(QWidget* control);

    /// The checkbox's square (14 points) inside its indicator, which leaves room around it
    /// for the focus ring.
    static QRectF checkBoxSquare(const QRect& indicator);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
};
