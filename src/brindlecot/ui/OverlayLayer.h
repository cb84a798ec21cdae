#pragma once

#include <QWidget>

/// A dimmer (black at 18 % opacity over the whole window) with one card above it. A click on
/// the dimmer, outside the card, is reported; it never reaches what lies beneath.
class OverlayLayer : public QWidget {
    Q_OBJECT

public:
    enum class Placement {
        fill,   ///< the card takes the whole layer (it has its own margin)
        centred ///< full width, as tall as the card needs, centred vertically
    };

    OverlayLayer(QWidget* card, Placement placement, QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }
    void placeCard();

Q_SIGNALS:
    void dimmerClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_card;
    Placement m_placement;
    bool m_pressedOutside = false;
};
