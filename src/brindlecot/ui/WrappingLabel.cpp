/*
 * Wraps plain text and draws it line by line, centred. lines() does the breaking for both
 * heightForWidth() and paintEvent(), so the height a layout reserves for a width matches what is
 * drawn at that width. Nothing is cached: a change of text only has to ask for a new layout and a
 * repaint.
 */
#include "brindlecot/ui/WrappingLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

WrappingLabel::WrappingLabel(QString text, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_maxLines(maxLines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappingLabel::setText(const QString& text) {
    m_text = text;
    updateGeometry();
    update();
}

QStringList WrappingLabel::lines(int width) const {
    QStringList result;
    const QFontMetricsF metrics(font());
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line has no length until its width is set, so this must come before textLength().
            // The minimum of 1 keeps the width positive before the widget has a size.
            line.setLineWidth(qMax(1, width));
            // Trimming drops the space left at a break, which would otherwise push the centred
            // line to one side.
            result.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            result.append(QString());
    }
    if (m_maxLines > 0 && result.size() > m_maxLines) {
        const QString last = result.mid(m_maxLines - 1).join(QLatin1Char(' '));
        result = result.mid(0, m_maxLines - 1);
        result.append(metrics.elidedText(last, Qt::ElideRight, qMax(1, width)));
    }
    return result;
}

int WrappingLabel::heightForWidth(int width) const {
    const QFontMetricsF metrics(font());
    return int(std::ceil(lines(width).size() * metrics.lineSpacing()));
}

QSize WrappingLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int natural = int(std::ceil(metrics.horizontalAdvance(m_text)));
    // Rounding up lets a short text fit on one line at its own hint; a text 900 wide gets 380 and
    // the height of its wrapped lines.
    const int width = qMin(natural, 380);
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const {
    return {40, QFontMetrics(font()).height()};
}

void WrappingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetricsF metrics(font());
    qreal y = 0;
    for (const QString& line : lines(width())) {
        painter.drawText(QRectF(0, y, width(), metrics.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        y += metrics.lineSpacing();
    }
}
