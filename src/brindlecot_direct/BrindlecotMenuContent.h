#pragma once

#include "brindlecot/services/PullRequestDiskCache.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class PullRequestMenuView;

/// The tray item's content: the frameless 470 by 560 popup that holds the menu window, with
/// "Geist" at the body size as the default font of everything inside. Made once; hiding it
/// keeps the window and its model alive.
///
/// It closes on a click elsewhere (it is a popup), on Escape, and when the tray icon is
/// clicked again (toggle()).
class BrindlecotMenuContent : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize popupSize{470, 560};

    /// The menu window's model reads `cache`; everything else it uses is the standard kind.
    BrindlecotMenuContent(bool canCheckForUpdates, std::function<void()> checkForUpdates,
                          PullRequestDiskCache cache = PullRequestDiskCache(),
                          QWidget* parent = nullptr);

    void setCanCheckForUpdates(bool canCheckForUpdates);
    PullRequestMenuView* menuView() const { return m_view; }

    /// Opens under the tray icon (`trayIconGeometry`), or at `pointer` when the tray gives no
    /// geometry, kept on the screen; closes when open. A click on the tray icon that itself
    /// just closed the popup (some trays report it after the popup has gone) does not reopen it.
    void toggle(const QRect& trayIconGeometry, const QPoint& pointer);
    void showAt(const QRect& trayIconGeometry, const QPoint& pointer);

Q_SIGNALS:
    /// The popup has been shown (every time).
    void opened();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PullRequestMenuView* m_view;
    QElapsedTimer m_sinceHidden;
};
