#include "brindlecot/ui/Spinner.h"

#include <QPainter>
#include <QPolygonF>

#include <array>

namespace {

constexpr int kSpokes = 8;

// Unit vectors a sixteenth of a turn apart, clockwise from straight up. The spokes point along
// every other one, and the round ends of a spoke pass through those around its own. Fixed
// numbers rather than a rotated painter and a stroked pen with round caps, whose sines,
// cosines and square roots would keep the maths library's code and tables in memory for the
// sake of this one indicator.
constexpr double kCos16 = 0.92387953251128676; // cos 22.5°
constexpr double kSin16 = 0.38268343236508977; // sin 22.5°
constexpr double kCos8 = 0.70710678118654752;  // cos 45°
constexpr std::array<QPointF, 2 * kSpokes> kDirections{{
    {0, -1},
    {kSin16, -kCos16},
    {kCos8, -kCos8},
    {kCos16, -kSin16},
    {1, 0},
    {kCos16, kSin16},
    {kCos8, kCos8},
    {kSin16, kCos16},
    {0, 1},
    {-kSin16, kCos16},
    {-kCos8, kCos8},
    {-kCos16, kSin16},
    {-1, 0},
    {-kCos16, -kSin16},
    {-kCos8, -kCos8},
    {-kSin16, -kCos16},
}};

QPointF direction(int index) {
    return kDirections[std::size_t(((index % 16) + 16) % 16)];
}

/// The outline of spoke `spoke` from `inner` to `outer` of the radius out from the centre,
/// `width` wide, with round ends.
QPolygonF spokeOutline(int spoke, qreal inner, qreal outer, qreal width) {
    const int along = 2 * spoke;
    const QPointF outerEnd = direction(along) * outer;
    const QPointF innerEnd = direction(along) * inner;
    QPolygonF outline;
    outline.reserve(18);
    for (int turn = -4; turn <= 4; ++turn)
        outline.append(outerEnd + direction(along + turn) * (width / 2));
    for (int turn = 4; turn <= 12; ++turn)
        outline.append(innerEnd + direction(along + turn) * (width / 2));
    return outline;
}

} // namespace

Spinner::Spinner(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(16, 16);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = std::min(width(), height()) / 2.0;
    QColor color = palette().color(QPalette::WindowText);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < kSpokes; ++i) {
        const int age = (m_step - i + kSpokes) % kSpokes;
        color.setAlphaF(float(1.0 - age / double(kSpokes) * 0.85));
        painter.setBrush(color);
        painter.drawPolygon(spokeOutline(i, radius * 0.45, radius * 0.85, radius / 4));
    }
}
