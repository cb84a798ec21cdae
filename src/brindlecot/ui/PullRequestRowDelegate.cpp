/*
 * Paints pull-request rows and answers size and tooltip requests for them. Each request takes the
 * row from the list model, wraps it in a presentation that supplies texts and colours, and lets
 * PullRequestRowLayout work out the geometry. Painting and tooltips compute that layout from the
 * same inputs, so the areas that answer the mouse match what is drawn. Between calls the delegate
 * keeps just the dark flag and the fonts. An index without a row gets the base class's size, no
 * painting and no tooltip of its own.
 */
#include "brindlecot/ui/PullRequestRowDelegate.h"

#include "brindlecot/ui/FocusRing.h"
#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/PullRequestListModel.h"
#include "brindlecot/ui/PullRequestRowPresentation.h"
#include "brindlecot/ui/Theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

namespace {

// Shared by the accent fill and the ring around it, so that their corners coincide.
constexpr qreal kFocusRadius = 7;

/// The title, wrapped at word boundaries onto at most `lines` lines, the last one elided.
void drawTitle(QPainter* painter, const QString& title, const QFont& font, const QRectF& rect,
               int lines) {
    const QFontMetricsF metrics(font);
    if (lines <= 1) {
        // One line only when the whole title fits (PullRequestRowLayout::titleLineCount).
        painter->drawText(QPointF(rect.left(), rect.top() + metrics.ascent()), title);
        return;
    }
    // Only the first line is laid out, to learn where it breaks; the remaining text is then elided
    // as one string instead of being wrapped further.
    QTextLayout layout(title, font);
    QTextOption option;
    // A single word wider than the line is broken inside the word instead of running past the
    // edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(rect.width());
    // Index of the first character after line one. If "Fix login crash" breaks before "crash",
    // this is 0 + 10, counting the space, and the trimming below keeps that space from indenting
    // the second line.
    const int secondStart = first.textStart() + first.textLength();
    layout.endLayout();
    painter->drawText(QPointF(rect.left(), rect.top() + metrics.ascent()),
                      title.left(secondStart).trimmed());
    const QString rest = title.mid(secondStart).trimmed();
    const qreal lineHeight = rect.height() / lines;
    painter->drawText(QPointF(rect.left(), rect.top() + lineHeight + metrics.ascent()),
                      metrics.elidedText(rest, Qt::ElideRight, rect.width()));
}

// drawText at a point expects the baseline, so the font's height is centred in the line and the
// ascent added. A line at 100, 20 high, with a font height of 16 and an ascent of 12, gives 100 +
// 2 + 12 = 114.
qreal baseline(const QRectF& line, const QFontMetricsF& metrics) {
    return line.top() + (line.height() - metrics.height()) / 2 + metrics.ascent();
}

} // namespace

PullRequestRowDelegate::PullRequestRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Only stores the flag; rows on screen keep their old colours until the view repaints.
void PullRequestRowDelegate::setDark(bool dark) {
    m_dark = dark;
}

// Fonts enter the row heights as well as the drawing, so the view has to lay its items out again
// afterwards; nothing here tells it to.
void PullRequestRowDelegate::refreshFonts() {
    m_fonts = RowFonts();
}

// Null for an invalid index and for any other model class, a proxy included, so callers must check
// the result.
const PullRequestListModel* PullRequestRowDelegate::listModel(const QModelIndex& index) const {
    return qobject_cast<const PullRequestListModel*>(index.model());
}

// `rect` has to be the rectangle the row is painted in, or the parts found will not match the
// drawing. The widest checks label comes from the whole model, so one row's layout can depend on
// the others.
std::optional<PullRequestRowLayout> PullRequestRowDelegate::layoutFor(const QModelIndex& index,
                                                                      const QRect& rect) const {
    const PullRequestListModel* model = listModel(index);
    const PullRequestRow* row = model ? model->rowAt(index) : nullptr;
    if (row == nullptr)
        return std::nullopt;
    const PullRequestRowPresentation presentation(*row, model->isVisited(index), m_dark);
    return PullRequestRowLayout::compute(presentation, m_fonts, QRectF(rect),
                                         model->widestChecksLabel());
}

QSize PullRequestRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const PullRequestListModel* model = listModel(index);
    const PullRequestRow* row = model ? model->rowAt(index) : nullptr;
    if (row == nullptr)
        return QStyledItemDelegate::sizeHint(option, index);
    const QWidget* view = option.widget;
    // The height depends on the width, because a narrower row may wrap its title. The viewport's
    // width is used since the item has no rectangle of its own yet, and the fallback serves when
    // no view is given.
    int width = fallbackWidth;
    if (const auto* itemView = qobject_cast<const QAbstractItemView*>(view))
        width = itemView->viewport()->width();
    const PullRequestRowPresentation presentation(*row, false, m_dark);
    return QSize(width, int(PullRequestRowLayout::height(presentation, m_fonts, width)));
}

void PullRequestRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const PullRequestListModel* model = listModel(index);
    const PullRequestRow* row = model ? model->rowAt(index) : nullptr;
    if (row == nullptr)
        return;
    const PullRequestRowPresentation presentation(*row, model->isVisited(index), m_dark);
    const PullRequestRowLayout layout = PullRequestRowLayout::compute(
        presentation, m_fonts, QRectF(option.rect), model->widestChecksLabel());

    // The view uses the same painter for the other rows, so pen, font and hints are restored at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    if (option.state & QStyle::State_Sunken) {
        QColor pressed = Theme::primaryLabel(m_dark);
        pressed.setAlphaF(0.06f);
        painter->fillRect(option.rect, pressed);
    }
    // The current entry, while the keyboard moves through the list: a faint accent fill in a
    // ring, as a desktop list marks its current item.
    const bool keyboardCurrent = FocusRing::isShown(option);
    // Inset by 3 at the sides and 2 above and below: a 470 by 60 row at the origin gives a 464 by
    // 56 rectangle at (3, 2).
    const QRectF focusRect = QRectF(option.rect).adjusted(3, 2, -3, -2);
    if (keyboardCurrent) {
        QColor fill = Theme::accent(m_dark);
        fill.setAlphaF(0.1f);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(focusRect, kFocusRadius, kFocusRadius);
    }

    if (!layout.arrow.isEmpty()) {
        IconPainter::paintSystemSymbol(painter, layout.arrow,
                                       QStringLiteral("arrow.turn.down.right"),
                                       Theme::tertiaryLabel(m_dark));
    }
    IconPainter::paintResourceIcon(painter, layout.icon, presentation.iconName(), true,
                                   presentation.stateColor());

    painter->setFont(m_fonts.title);
    painter->setPen(presentation.titleColor());
    // The line count comes from the layout that also set the title's height, so the text fills
    // exactly the space reserved for it.
    drawTitle(painter, row->pullRequest().title(), m_fonts.title, layout.title, layout.titleLines);

    painter->setFont(m_fonts.detail);
    painter->setPen(Theme::secondaryLabel(m_dark));
    // One baseline serves the repository, the author and both badges, which keeps them level.
    const qreal detailBaseline = baseline(layout.detail, m_fonts.detailMetrics);
    painter->drawText(QPointF(layout.repository.left(), detailBaseline), layout.repositoryText);
    painter->drawText(QPointF(layout.author.left(), detailBaseline), layout.authorText);

    if (presentation.showsConflict())
        IconPainter::paintResourceIcon(painter, layout.conflict, QStringLiteral("alert"), true,
                                       Theme::red());

    const QColor reviewColor = presentation.reviewColor();
    IconPainter::paintResourceIcon(painter, layout.reviewsIcon, QStringLiteral("code-review"), true,
                                   reviewColor);
    painter->setPen(reviewColor);
    m_fonts.drawBadgeText(painter, QPointF(layout.reviewsText.left(), detailBaseline),
                          presentation.reviewsText());

    const QColor checkColor = presentation.checkColor();
    IconPainter::paintResourceIcon(painter, layout.checksIcon, QStringLiteral("checklist"), true,
                                   checkColor);
    painter->setPen(checkColor);
    // The inner save limits the clip to the checks text; without the matching restore it would
    // also cut off the warning, the separator and the focus ring.
    painter->save();
    painter->setClipRect(layout.checksText);
    m_fonts.drawBadgeText(painter, QPointF(layout.checksText.left(), detailBaseline),
                          presentation.checksText());
    painter->restore();

    // Needs both a warning and space for it in the layout; a text too long for that space ends in
    // an ellipsis.
    if (const auto& warning = row->warning(); warning && !layout.warning.isEmpty()) {
        painter->setFont(m_fonts.warning);
        painter->setPen(Theme::orange());
        painter->drawText(
            QPointF(layout.warning.left(), baseline(layout.warning, m_fonts.warningMetrics)),
            m_fonts.warningMetrics.elidedText(*warning, Qt::ElideRight, layout.warning.width()));
    }

    QColor separator = Theme::separator(m_dark);
    // Scales the theme's own transparency instead of replacing it: an alpha of 0.2 becomes 0.09.
    separator.setAlphaF(separator.alphaF() * 0.45f);
    // QRect::bottom() is top + height - 1, so the line covers the row's last pixel line: a row at
    // 60, 40 high, has it at 99.
    painter->fillRect(QRectF(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      separator);
    // Drawn last, so that neither the contents nor the separator cover the ring, while its fill
    // went beneath them.
    if (keyboardCurrent)
        FocusRing::paint(*painter, focusRect, kFocusRadius, m_dark);
    painter->restore();
}

std::optional<QString> PullRequestRowDelegate::tooltipAt(const QModelIndex& index,
                                                         const QRect& rect,
                                                         const QPointF& point) const {
    const PullRequestListModel* model = listModel(index);
    const PullRequestRow* row = model ? model->rowAt(index) : nullptr;
    const auto layout = layoutFor(index, rect);
    if (row == nullptr || !layout)
        return std::nullopt;
    const PullRequestRowPresentation presentation(*row, false, m_dark);
    // The hit test is told whether the conflict icon shows, by the same condition that decides
    // whether paint draws it.
    switch (layout->partAt(point, presentation.showsConflict())) {
    case PullRequestRowLayout::Part::icon:
        return presentation.iconTooltip();
    case PullRequestRowLayout::Part::repository:
        return presentation.repositoryText();
    case PullRequestRowLayout::Part::conflict:
        return PullRequestRowPresentation::conflictLabel();
    case PullRequestRowLayout::Part::reviews:
        return presentation.reviewsTooltip();
    case PullRequestRowLayout::Part::checks:
        return PullRequestRowPresentation::checksTooltip();
    case PullRequestRowLayout::Part::none:
        return std::nullopt;
    }
    // Reached only by a value outside the cases above, each of which returns.
    return std::nullopt;
}

bool PullRequestRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                       const QStyleOptionViewItem& option,
                                       const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (const auto text = tooltipAt(index, option.rect, QPointF(event->pos()))) {
        // Given the row's rectangle, Qt hides the tooltip once the mouse leaves the row.
        QToolTip::showText(event->globalPos(), *text, view->viewport(), option.rect);
        return true;
    }
    // Removes a tip left over from another part. Returning true although nothing is shown keeps
    // the base delegate from offering a tooltip of its own.
    QToolTip::hideText();
    event->ignore();
    return true;
}
