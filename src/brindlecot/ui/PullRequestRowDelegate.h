#pragma once

#include "brindlecot/ui/PullRequestRowLayout.h"
#include "brindlecot/ui/RowFonts.h"

#include <QStyledItemDelegate>

#include <optional>

class PullRequestListModel;

/// Paints one pull-request row into its list entry, gives the entry's height and answers the
/// tooltips of the row's parts (state icon, repository, conflict, reviews, checks).
class PullRequestRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PullRequestRowDelegate(QObject* parent = nullptr);

    void setDark(bool dark);
    bool isDark() const { return m_dark; }
    /// Takes the desktop's current font sizes.
    void refreshFonts();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    /// The tooltip at `point` (entry coordinates as in `rect`), or none.
    std::optional<QString> tooltipAt(const QModelIndex& index, const QRect& rect,
                                     const QPointF& point) const;
    /// The layout of the entry at `index` drawn in `rect`; none for a foreign index.
    std::optional<PullRequestRowLayout> layoutFor(const QModelIndex& index,
                                                  const QRect& rect) const;

    /// Width used for heights when the view has not been laid out yet.
    static constexpr int fallbackWidth = 470;

private:
    const PullRequestListModel* listModel(const QModelIndex& index) const;

    bool m_dark = false;
    RowFonts m_fonts;
};
