#pragma once

#include <QCommonStyle>

/// The thin scroll indicator of the pull-request list: no arrow buttons and no groove, only a
/// rounded handle in the label colour over the list's surface. The handle is as long as the
/// visible part of the content, but never shorter than `minimumHandleLength`; a click beside
/// it pages, dragging it scrolls. A style of its own for one scroll bar (QWidget::setStyle()),
/// so that the rest of the window keeps the application style.
class ScrollIndicator : public QCommonStyle {
    Q_OBJECT

public:
    static constexpr int extent = 11;
    static constexpr int thickness = 7;
    static constexpr int minimumHandleLength = 24;

    explicit ScrollIndicator(bool dark, QObject* parent = nullptr);

    void setDark(bool dark) { m_dark = dark; }
    /// The handle's colour: the label colour at 45% over the surface (60% while dragged),
    /// mixed into one opaque colour.
    QColor handleColor(bool pressed) const;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    bool m_dark;
};
