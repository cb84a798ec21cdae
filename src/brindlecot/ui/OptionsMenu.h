#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

class MenuViewState;
class PullRequestMenuModel;
class QAction;
class QMenu;

/// The header's options button and its menu: every setting and filter of the window. The
/// items are made when the menu first opens or is first asked for, and from then on follow
/// the model's values; each action calls one model operation or changes one of the window's
/// values.
class OptionsMenu : public QToolButton {
    Q_OBJECT

public:
    struct Hooks {
        /// Absent: no "Check for Updates…" item.
        std::function<void()> checkForUpdates;
        /// Reads and writes the stored Dark Mode switch.
        std::function<bool()> darkMode;
        std::function<void(bool)> setDarkMode;
        /// Ends the application.
        std::function<void()> quit;
    };

    OptionsMenu(PullRequestMenuModel* model, MenuViewState* viewState, Hooks hooks,
                QWidget* parent = nullptr);

    /// The menu with its items made.
    QMenu* optionsMenu();
    void setCanCheckForUpdates(bool canCheck);
    void setDark(bool dark);

    /// Brings every item's text, visibility, enabled state and checkmark up to date; nothing
    /// before the items are made.
    void refreshItems();

    /// The title of an item at the top level or in a submenu (e.g. {"Polling", "5 minutes"}).
    QAction* action(const QStringList& path);

    QSize sizeHint() const override;

    /// The pointer is over the button (its faint shape shows), as last seen.
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QAction* addCheckable(QMenu* menu, const QString& title, std::function<bool()> checked,
                          std::function<void()> action);
    QMenu* addSubmenu(const QString& title);
    /// Makes the items once.
    void buildMenu();

    PullRequestMenuModel* m_model;
    MenuViewState* m_viewState;
    Hooks m_hooks;
    bool m_canCheckForUpdates = false;
    bool m_dark = false;
    QMenu* m_menu;
    bool m_built = false;
    bool m_hovered = false;
    QAction* m_account = nullptr;
    QAction* m_checkForUpdates = nullptr;
    QList<std::pair<QAction*, std::function<bool()>>> m_checkables;
};
