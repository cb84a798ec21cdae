/*
 * Fills a drop-down menu from the model and turns choices back into model calls, view-state
 * changes or hooks. Building is put off: buildMenu() runs on the first aboutToShow, or earlier
 * through optionsMenu() or action(). addCheckable() pairs a QAction with a predicate in
 * m_checkables, and refreshItems() asks those predicates again, so the checkmarks are derived from
 * current values and not kept as separate state. After a click the model's change signal leads
 * back to refreshItems().
 */
#include "brindlecot/ui/OptionsMenu.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/services/ExternalNavigation.h"
#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/ProductWebsite.h"
#include "brindlecot/ui/Theme.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>

namespace {

// Lets a menu action start an asynchronous model operation without waiting for it. The task is
// taken by value, so this coroutine's frame holds it across the suspension, while the caller
// returns to the event loop.
QCoro::Task<void> awaitTask(QCoro::Task<void> task) {
    co_await std::move(task);
}

QString pollingTitle(PollingInterval interval) {
    switch (interval) {
    case PollingInterval::oneMinute:
        return QStringLiteral("1 minute");
    case PollingInterval::fiveMinutes:
        return QStringLiteral("5 minutes");
    case PollingInterval::thirtyMinutes:
        return QStringLiteral("30 minutes");
    case PollingInterval::oneHour:
        return QStringLiteral("1 hour");
    }
    // Reached only by a value outside the four enumerators; the title is then a null string. The
    // switch has no default, so a compiler can warn when a new interval lacks a title.
    return {};
}

} // namespace

OptionsMenu::OptionsMenu(PullRequestMenuModel* model, MenuViewState* viewState, Hooks hooks,
                         QWidget* parent)
    : QToolButton(parent)
    , m_model(model)
    , m_viewState(viewState)
    , m_hooks(std::move(hooks))
    , m_menu(new QMenu(this)) {
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    setToolTip(QStringLiteral("List options"));
    setAccessibleName(QStringLiteral("List options"));
    setMenu(m_menu);
    // Gives the button its first icon and the menu its palette. The refreshItems() call inside
    // does nothing yet, because m_built is still false.
    setDark(false);

    // One slot serves all these signals, since refreshItems() recomputes every item. Signals that
    // arrive before the menu is built cost only its early return.
    const auto refresh = [this] { refreshItems(); };
    connect(m_model, &PullRequestMenuModel::accountChanged, this, refresh);
    connect(m_model, &PullRequestMenuModel::pollingIntervalChanged, this, refresh);
    connect(m_model, &PullRequestMenuModel::newPullRequestNotificationsEnabledChanged, this,
            refresh);
    connect(m_model, &PullRequestMenuModel::unblockedNotificationsEnabledChanged, this, refresh);
    connect(m_model, &PullRequestMenuModel::launchAtLoginEnabledChanged, this, refresh);
    connect(m_model, &PullRequestMenuModel::reviewerFilterChanged, this, refresh);
    connect(m_model, &PullRequestMenuModel::statusesChanged, this, refresh);
    connect(m_model, &PullRequestMenuModel::checksChanged, this, refresh);
    connect(m_model, &PullRequestMenuModel::reviewFiltersChanged, this, refresh);
    connect(m_model, &PullRequestMenuModel::mergeabilitiesChanged, this, refresh);
    // Most starts never open the menu: its dozen submenus and their items wait for the first
    // opening.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        buildMenu();
        // Needed on each opening, not just the first: the Dark Mode value comes from a hook and
        // has no change signal connected here, so its checkmark is read again now.
        refreshItems();
    });
    // While the menu is open it holds the pointer, so the button never hears that the pointer
    // left: look where it is once the menu has closed.
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        m_hovered = rect().contains(mapFromGlobal(QCursor::pos()));
        update();
    });
}

void OptionsMenu::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    m_hovered = true;
    update();
}

void OptionsMenu::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    m_hovered = false;
    update();
}

// Building here lets callers inspect or trigger items without the menu ever having been shown.
QMenu* OptionsMenu::optionsMenu() {
    buildMenu();
    return m_menu;
}

QSize OptionsMenu::sizeHint() const {
    return {22, 22};
}

void OptionsMenu::paintEvent(QPaintEvent*) {
    // Borderless: only the icon, no bezel and no menu-indicator arrow; a faint shape while
    // the pointer is over it or it is pressed.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || m_hovered) {
        QColor shade = palette().color(QPalette::WindowText);
        // Pressed wins over hovered: 16 % opacity while down, otherwise 8 %.
        shade.setAlphaF(isDown() ? 0.16f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    // Centres the 16-pixel icon. At the 22 by 22 size hint the offset is (22 - 16) / 2 = 3 on each
    // side.
    const QRect iconRect(QPoint((width() - 16) / 2, (height() - 16) / 2), QSize(16, 16));
    icon().paint(&painter, iconRect, Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

// Recolours what exists now; submenus made later take their palette from m_dark in addSubmenu().
// The button icon and the checkmarks are painted in a palette colour, so both must be made again
// when the theme changes.
void OptionsMenu::setDark(bool dark) {
    m_dark = dark;
    const QPalette palette = Theme::palette(dark);
    m_menu->setPalette(palette);
    for (QAction* action : m_menu->actions()) {
        if (action->menu() != nullptr)
            action->menu()->setPalette(palette);
    }
    setIcon(
        IconPainter::menuIcon(QStringLiteral("three-bars"), palette.color(QPalette::WindowText)));
    refreshItems();
}

// The value is stored as well as applied, because the update item may not exist yet;
// refreshItems() at the end of buildMenu() then picks it up.
void OptionsMenu::setCanCheckForUpdates(bool canCheck) {
    m_canCheckForUpdates = canCheck;
    refreshItems();
}

QMenu* OptionsMenu::addSubmenu(const QString& title) {
    QMenu* submenu = m_menu->addMenu(title);
    submenu->setPalette(Theme::palette(m_dark));
    return submenu;
}

// Registers an item whose checkmark shows what `checked` returns. The QAction is not made
// checkable, so a click does not flip any mark by itself: `action` changes the underlying value,
// and the mark follows at the next refreshItems(). The raw pointers in m_checkables rely on the
// items staying in their menus, which own them.
QAction* OptionsMenu::addCheckable(QMenu* menu, const QString& title, std::function<bool()> checked,
                                   std::function<void()> action) {
    QAction* item = menu->addAction(title);
    connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    m_checkables.append({item, std::move(checked)});
    return item;
}

void OptionsMenu::buildMenu() {
    if (m_built)
        return;
    // Set before the items are made, so a second call returns at once instead of adding
    // duplicates, and so the refreshItems() at the end gets past its own check.
    m_built = true;
    PullRequestMenuModel* model = m_model;

    // A disabled item serves as a label; refreshItems() supplies its text and hides it while there
    // is no account.
    m_account = m_menu->addAction(QString());
    m_account->setEnabled(false);

    QAction* reload = m_menu->addAction(QStringLiteral("Reload"));
    connect(reload, &QAction::triggered, this, [model] { awaitTask(model->refresh()); });

    QMenu* polling = addSubmenu(QStringLiteral("Polling"));
    // The lambdas capture the loop value by copy, so each item keeps its own interval after the
    // loop has moved on.
    for (const PollingInterval interval : allCases<PollingInterval>) {
        addCheckable(
            polling, pollingTitle(interval),
            [model, interval] { return model->pollingInterval() == interval; },
            [model, interval] { model->setPollingInterval(interval); });
    }

    QMenu* notifications = addSubmenu(QStringLiteral("Notifications"));
    addCheckable(
        notifications, QStringLiteral("New PR"),
        [model] { return model->newPullRequestNotificationsEnabled(); },
        [model] { awaitTask(model->toggleNewPullRequestNotifications()); });
    addCheckable(
        notifications, QStringLiteral("Unblocked"),
        [model] { return model->unblockedNotificationsEnabled(); },
        [model] { awaitTask(model->toggleUnblockedNotifications()); });

    QMenu* settings = addSubmenu(QStringLiteral("Settings"));
    addCheckable(
        settings, QStringLiteral("Open at Login"),
        [model] { return model->launchAtLoginEnabled(); },
        [model] { model->toggleLaunchAtLogin(); });
    addCheckable(
        settings, QStringLiteral("Dark Mode"),
        [this] { return m_hooks.darkMode && m_hooks.darkMode(); },
        [this] {
            // Calling an empty std::function throws, hence the tests. Without a reader the mode
            // counts as off, so a click asks for !false, which is true.
            if (m_hooks.setDarkMode)
                m_hooks.setDarkMode(!(m_hooks.darkMode && m_hooks.darkMode()));
        });

    m_menu->addSeparator();
    QAction* filters = m_menu->addAction(QStringLiteral("Filters"));
    filters->setEnabled(false);
    QAction* repositories = m_menu->addAction(QStringLiteral("Repositories"));
    connect(repositories, &QAction::triggered, this,
            [this] { m_viewState->setShowsRepositories(true); });

    // Reviewers is a single choice: the predicate compares with the one current value, and a click
    // replaces it. The four submenus after it work on sets: the predicate asks whether the value
    // is contained, and a click toggles just that value, so several can be marked at once.
    QMenu* reviewers = addSubmenu(QStringLiteral("Reviewers"));
    for (const ReviewerFilter value : allCases<ReviewerFilter>) {
        addCheckable(
            reviewers, rawValue(value), [model, value] { return model->reviewerFilter() == value; },
            [model, value] { model->setReviewerFilter(value); });
    }
    QMenu* status = addSubmenu(QStringLiteral("Status"));
    for (const StatusFilter value : allCases<StatusFilter>) {
        addCheckable(
            status, rawValue(value), [model, value] { return model->statuses().contains(value); },
            [model, value] { model->toggleStatus(value); });
    }
    QMenu* checks = addSubmenu(QStringLiteral("Checks"));
    for (const ChecksFilter value : allCases<ChecksFilter>) {
        addCheckable(
            checks, rawValue(value), [model, value] { return model->checks().contains(value); },
            [model, value] { model->toggleChecks(value); });
    }
    QMenu* reviews = addSubmenu(QStringLiteral("Reviews"));
    for (const ReviewFilter value : allCases<ReviewFilter>) {
        addCheckable(
            reviews, rawValue(value),
            [model, value] { return model->reviewFilters().contains(value); },
            [model, value] { model->toggleReviewFilter(value); });
    }
    QMenu* mergeReady = addSubmenu(QStringLiteral("Merge-ready"));
    for (const MergeabilityFilter value : allCases<MergeabilityFilter>) {
        addCheckable(
            mergeReady, rawValue(value),
            [model, value] { return model->mergeabilities().contains(value); },
            [model, value] { model->toggleMergeability(value); });
    }

    m_menu->addSeparator();
    // The hook's presence is judged once, at building time. Without it m_checkForUpdates stays
    // null, which refreshItems() must test; with it the handler can call the hook unchecked.
    if (m_hooks.checkForUpdates) {
        m_checkForUpdates = m_menu->addAction(QStringLiteral("Check for Updates…"));
        connect(m_checkForUpdates, &QAction::triggered, this,
                [this] { m_hooks.checkForUpdates(); });
    }
    QAction* help = m_menu->addAction(QStringLiteral("Help"));
    connect(help, &QAction::triggered, this, [] { ExternalNavigation::open(productWebsite()); });
    QAction* quit = m_menu->addAction(QStringLiteral("Quit"));
    connect(quit, &QAction::triggered, this, [this] {
        if (m_hooks.quit)
            m_hooks.quit();
    });
    // Fills in texts and checkmarks at once, since a caller of optionsMenu() may read them without
    // aboutToShow ever firing.
    refreshItems();
}

void OptionsMenu::refreshItems() {
    if (!m_built)
        return;
    const std::optional<QString>& account = m_model->account();
    m_account->setVisible(account.has_value());
    // An account "sam" is shown as "@sam"; with none, the text is cleared as well as the item
    // hidden.
    m_account->setText(account ? QStringLiteral("@") + *account : QString());
    if (m_checkForUpdates != nullptr)
        m_checkForUpdates->setEnabled(m_canCheckForUpdates);

    // The icons are made once per refresh in the current theme's text colour and shared by all the
    // items.
    const QColor tint = Theme::palette(m_dark).color(QPalette::Text);
    const QIcon checkmark = IconPainter::symbolIcon(QStringLiteral("checkmark"), tint);
    const QIcon empty = IconPainter::emptyIcon();
    for (const auto& [action, checked] : m_checkables) {
        const bool selected = checked();
        // The checkmark is the item's icon; an unchecked item keeps an empty icon slot.
        action->setProperty("selected", selected);
        action->setIcon(selected ? checkmark : empty);
        // Overrides an application or platform setting that hides icons in menus, which would hide
        // the checkmarks too.
        action->setIconVisibleInMenu(true);
    }
}

// Walks the path one title per level and builds the menu first if needed. For {"Polling", "5
// minutes"} the first round finds the "Polling" item and steps into its submenu, the second finds
// the interval there. An unknown title, an empty path or a path that goes on below an item without
// a submenu gives null. Titles must match exactly, and the first match wins.
QAction* OptionsMenu::action(const QStringList& path) {
    QMenu* menu = optionsMenu();
    QAction* found = nullptr;
    for (const QString& title : path) {
        found = nullptr;
        if (menu == nullptr)
            return nullptr;
        for (QAction* candidate : menu->actions()) {
            if (candidate->text() == title) {
                found = candidate;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        menu = found->menu();
    }
    return found;
}
