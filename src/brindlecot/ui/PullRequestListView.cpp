/*
 * Shows the rows of a PullRequestListModel as a scrolling list and reports what the user wants
 * done with one, without doing it. Clicks, Return, Enter, Space and the context menu end in
 * emitOpen() or emitEditor(), which look the row up in m_model and emit its pull request. An index
 * that no longer names a row therefore emits nothing.
 */
#include "brindlecot/ui/PullRequestListView.h"

#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/PullRequestListModel.h"
#include "brindlecot/ui/PullRequestRowDelegate.h"
#include "brindlecot/ui/ScrollIndicator.h"
#include "brindlecot/ui/Theme.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QScrollBar>

PullRequestListView::PullRequestListView(QWidget* parent)
    : QListView(parent)
    , m_delegate(new PullRequestRowDelegate(this))
    , m_scrollIndicator(new ScrollIndicator(false, this)) {
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    // Lay out and paint the first rows before the rest of a long list has been measured. A
    // batch is about a screenful: measuring an entry shapes its title, and two batches are laid
    // out before the first frame.
    setLayoutMode(QListView::Batched);
    setBatchSize(12);
    setSpacing(0);
    setMouseTracking(false);
    // 6 points of room above the first and below the last entry.
    setViewportMargins(0, 6, 0, 6);
    // QWidget::setStyle() does not take ownership, so the style object must live as long as the
    // scroll bar uses it.
    verticalScrollBar()->setStyle(m_scrollIndicator);
    // Counts pixels, because the scroll mode above is per pixel.
    verticalScrollBar()->setSingleStep(12);
    setDark(false);

    connect(this, &QListView::clicked, this, &PullRequestListView::emitOpen);
}

void PullRequestListView::setListModel(PullRequestListModel* model) {
    m_model = model;
    setModel(model);
}

// The theme reaches the delegate, the scroll bar style and the palette separately. The explicit
// updates repaint the scroll bar and the viewport, since the delegate and the style are not
// widgets that could repaint themselves.
void PullRequestListView::setDark(bool dark) {
    m_dark = dark;
    m_delegate->setDark(dark);
    m_scrollIndicator->setDark(dark);
    verticalScrollBar()->update();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Theme::surface(dark));
    palette.setColor(QPalette::Window, Theme::surface(dark));
    setPalette(palette);
    viewport()->update();
}

// Returns null when the index names no row, such as a point below the last entry. Otherwise the
// caller gets a new menu, a child of this view.
QMenu* PullRequestListView::createContextMenu(const QModelIndex& index) {
    if (m_model == nullptr || m_model->rowAt(index) == nullptr)
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setPalette(Theme::palette(m_dark));
    const QColor tint = Theme::palette(m_dark).color(QPalette::Text);
    // The list can change while the menu is open. A persistent index follows its entry when
    // setRows() moves it, and turns invalid when the entry is removed; the chosen action then does
    // nothing instead of opening whichever entry took that place.
    const QPersistentModelIndex entry(index);
    QAction* browser = menu->addAction(IconPainter::menuIcon(QStringLiteral("browser"), tint),
                                       QStringLiteral("Open in Browser"));
    connect(browser, &QAction::triggered, this, [this, entry] { emitOpen(entry); });
    QAction* editor = menu->addAction(IconPainter::menuIcon(QStringLiteral("terminal"), tint),
                                      QStringLiteral("Open in Editor"));
    connect(editor, &QAction::triggered, this, [this, entry] { emitEditor(entry); });
    return menu;
}

void PullRequestListView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu(indexAt(event->pos()));
    if (menu == nullptr)
        return;
    // popup() returns at once, so the menu cannot be deleted here. The attribute removes it on
    // closing; otherwise every right-click would leave another child behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PullRequestListView::keyPressEvent(QKeyEvent* event) {
    // Handled before the base class, whose own treatment of these keys does not emit clicked.
    // Without a current entry they fall through to it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        emitOpen(currentIndex());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Moving through the list by keyboard shows where the keyboard is, however the list
        // got its focus.
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
        break;
    default:
        break;
    }
    // The navigation keys still need this call: the switch only sets the attribute, and the base
    // class moves the current entry.
    QListView::keyPressEvent(event);
}

void PullRequestListView::emitOpen(const QModelIndex& index) {
    if (const PullRequestRow* row = m_model ? m_model->rowAt(index) : nullptr)
        Q_EMIT openRequested(row->pullRequest());
}

void PullRequestListView::emitEditor(const QModelIndex& index) {
    if (const PullRequestRow* row = m_model ? m_model->rowAt(index) : nullptr)
        Q_EMIT editorRequested(row->pullRequest());
}
