/*
 * Lays out the header row and ties it to the model and the website. The spinner follows the
 * model's refreshing state, and a click on the wordmark opens the site. Focus rings reach beyond
 * the buttons' own rectangles, so the header paints them, and an event filter on both buttons
 * tells it when to repaint.
 */
#include "brindlecot/ui/MenuHeader.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/services/ExternalNavigation.h"
#include "brindlecot/ui/FocusRing.h"
#include "brindlecot/ui/OptionsMenu.h"
#include "brindlecot/ui/ProductWebsite.h"
#include "brindlecot/ui/ResourceIcon.h"
#include "brindlecot/ui/Spinner.h"
#include "brindlecot/ui/Theme.h"
#include "brindlecot/ui/WindowShape.h"
#include "brindlecot/ui/Wordmark.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

MenuHeader::MenuHeader(PullRequestMenuModel* model, OptionsMenu* options, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_options(options) {
    setFixedHeight(45);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);

    m_logo = new ResourceIcon(QStringLiteral("brindlecot-zap-inner-light-icon"), false, this);
    m_logo->setFixedSize(17, 17);
    row->addWidget(m_logo, 0, Qt::AlignVCenter);

    m_wordmark = new Wordmark(this);
    m_wordmark->setToolTip(QStringLiteral("Open ") + productWebsite().host());
    connect(m_wordmark, &Wordmark::clicked, this,
            [] { ExternalNavigation::open(productWebsite()); });
    row->addWidget(m_wordmark, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_spinner = new Spinner(this);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    // The signal reports later changes only, so a refresh already running has to be picked up
    // here.
    m_spinner->setVisible(m_model->isRefreshing());
    connect(m_model, &PullRequestMenuModel::isRefreshingChanged, this,
            [this] { m_spinner->setVisible(m_model->isRefreshing()); });

    // The menu is created elsewhere; from here on the header is its Qt parent and deletes it.
    options->setParent(this);
    row->addWidget(options, 0, Qt::AlignVCenter);

    m_wordmark->installEventFilter(this);
    m_options->installEventFilter(this);
}

QRect MenuHeader::focusRingRect(const QWidget* button) const {
    // The wordmark is as big as its text: the ring stands a little off it.
    if (button == m_wordmark)
        return button->geometry().adjusted(-5, -4, 4, 4);
    // A 24 by 24 button gets a 28 by 28 ring rectangle, 2 beyond each side.
    return button->geometry().adjusted(-2, -2, 2, 2);
}

bool MenuHeader::eventFilter(QObject* watched, QEvent* event) {
    // Repaints the same rectangle that paintEvent draws the ring in, so a ring that goes leaves no
    // trace. The event is only observed and still reaches the button.
    if ((watched == m_wordmark || watched == m_options) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(focusRingRect(static_cast<QWidget*>(watched)));
    return QWidget::eventFilter(watched, event);
}

void MenuHeader::setDark(bool dark) {
    m_dark = dark;
    update();
}

void MenuHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    WindowShape::fill(painter, this, Theme::headerBackground(m_dark));
    // The casts give the braced list a single element type. Rings come after the background, which
    // would otherwise cover them.
    for (const QWidget* button :
         {static_cast<QWidget*>(m_wordmark), static_cast<QWidget*>(m_options)}) {
        if (FocusRing::isShown(button))
            FocusRing::paint(painter, focusRingRect(button), 6, m_dark);
    }
}
