#pragma once

#include <QWidget>

class QVBoxLayout;

/// The card frame of the picker and the editor cards: a rounded surface (radius 12) with a
/// soft shadow below it and a 1-point separator border inside its edge, drawn over the
/// content and transparent to the mouse, all inside a transparent outer margin.
class CardSurface : public QWidget {
    Q_OBJECT

public:
    CardSurface(int outerMargin, QWidget* parent = nullptr);

    /// The layout that holds the card's content, inside the rounded surface.
    QVBoxLayout* contentLayout() const { return m_layout; }
    int outerMargin() const { return m_margin; }
    /// The rounded surface's rectangle in this widget.
    QRectF cardRect() const;

    virtual void setDark(bool dark);
    bool isDark() const { return m_dark; }

    static constexpr qreal cornerRadius = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    int m_margin;
    bool m_dark = false;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_border = nullptr;
};
