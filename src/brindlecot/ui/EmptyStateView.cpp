/*
 * Lays out an icon, a title and two empty containers in a column, with equal stretches above and
 * below to keep the group vertically centred. The containers for the description and the actions
 * are left for the caller to fill through the accessors.
 */
#include "brindlecot/ui/EmptyStateView.h"

#include "brindlecot/ui/ResourceIcon.h"
#include "brindlecot/ui/SymbolIcon.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/WrappingLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString& title, const QString& systemImage,
                               const QString& resourceImage, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);
    column->addStretch(1);

    if (resourceImage.isEmpty()) {
        m_icon = new SymbolIcon(systemImage, this);
    } else {
        m_icon = new ResourceIcon(resourceImage, true, this);
    }
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);

    m_title = new WrappingLabel(title, 0, this);
    m_title->setFont(TextStyles::font(AppFont::geist, TextStyle::body));
    column->addWidget(m_title);

    m_description = new QVBoxLayout();
    m_description->setSpacing(8);
    column->addLayout(m_description);

    m_actions = new QHBoxLayout();
    m_actions->addStretch(1);
    // Actions must be inserted between these two stretches to be centred; one appended after them
    // would end up at the right edge.
    m_actions->addStretch(1);
    column->addLayout(m_actions);
    column->addStretch(1);
}
