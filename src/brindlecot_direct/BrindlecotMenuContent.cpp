/*
 * Hosts the menu view in a fixed-size popup and decides when a tray click opens or closes it. A
 * click enters through toggle(), which hides a visible popup or passes on to showAt() for
 * placement and activation. hideEvent() starts the timer that toggle() reads, which links one
 * closing to the next click.
 */
#include "brindlecot_direct/BrindlecotMenuContent.h"

#include "brindlecot/ui/PullRequestMenuView.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot_direct/PopupPlacement.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A click on the tray icon closes the popup as a click outside it; a tray that reports the
// same click afterwards must not open it again at once.
constexpr qint64 reopenGuardMs = 350;

} // namespace

BrindlecotMenuContent::BrindlecotMenuContent(bool canCheckForUpdates,
                                             std::function<void()> checkForUpdates,
                                             PullRequestDiskCache cache, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("BrindlecotMenuContent"));
    setWindowTitle(QStringLiteral("Brindlecot"));
    setFixedSize(popupSize);
    setFont(TextStyles::font(AppFont::geist, TextStyle::body));

    PullRequestMenuView::Dependencies dependencies = PullRequestMenuView::standardDependencies();
    // Only the cache is replaced; it must be set before the view is built, since the dependencies
    // are moved into it.
    dependencies.cache = std::move(cache);
    m_view = new PullRequestMenuView(canCheckForUpdates, std::move(checkForUpdates),
                                     std::move(dependencies), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void BrindlecotMenuContent::setCanCheckForUpdates(bool canCheckForUpdates) {
    m_view->setCanCheckForUpdates(canCheckForUpdates);
}

void BrindlecotMenuContent::toggle(const QRect& trayIconGeometry, const QPoint& pointer) {
    if (isVisible()) {
        hide();
        return;
    }
    // The timer is invalid until the first hide, so the first click always opens. Afterwards a
    // click 100 ms after hiding is dropped, while one at 350 ms opens.
    if (m_sinceHidden.isValid() && m_sinceHidden.elapsed() < reopenGuardMs)
        return;
    showAt(trayIconGeometry, pointer);
}

void BrindlecotMenuContent::showAt(const QRect& trayIconGeometry, const QPoint& pointer) {
    // This anchor only selects the screen; topLeft() receives the raw geometry and makes the same
    // choice between icon and pointer itself.
    const QPoint anchor = trayIconGeometry.isEmpty() ? pointer : trayIconGeometry.center();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area is exactly the popup's size, so placement comes out at (0,
    // 0).
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), popupSize);
    move(PopupPlacement::topLeft(trayIconGeometry, pointer, area, popupSize));
    show();
    raise();
    activateWindow();
}

void BrindlecotMenuContent::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BrindlecotMenuContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Q_EMIT opened();
}

void BrindlecotMenuContent::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Restarted here rather than in toggle(), so that Escape and clicks outside count as well.
    m_sinceHidden.start();
}
