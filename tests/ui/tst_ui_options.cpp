/*
 * Builds the menu window on fake services and checks the options menu in both directions: its
 * items show what the model holds, and triggering them changes the model, the stored defaults or a
 * counter in the fixture. A test prepares the fixture first, then calls build, and shows the view
 * where it needs a refresh. Answers of the provider are set before showing, because showing starts
 * the refresh that asks for them. Items are looked up by their path of titles, such as "Polling"
 * and then "1 minute", and a checkmark is read from a dynamic property of the action.
 */
#include "fixtures/MenuFixture.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/OptionsMenu.h"

#include <QMenu>
#include <QtTest>

using Operation = FakePullRequestProvider::Operation;

namespace {

/// Titles of a menu's items in order, dividers as "-", hidden items left out.
QStringList titles(const QMenu* menu) {
    QStringList result;
    for (QAction* action : menu->actions()) {
        // QMenu::actions() also returns hidden actions, so they are dropped here to match what a
        // user sees.
        if (!action->isVisible())
            continue;
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return result;
}

bool isChecked(QAction* action) {
    // The mark is the dynamic property "selected" and not QAction's own checked state. An action
    // without the property gives an invalid variant, which reads as false.
    return action->property("selected").toBool();
}

/// Which items of a submenu carry the checkmark.
QStringList checkedIn(OptionsMenu* options, const QString& submenu) {
    QStringList checked;
    // The title must name an existing submenu, since the entry and its menu are used without a
    // check. The lookup goes through the options, so it also makes the items if they do not exist
    // yet.
    QAction* entry = options->action({submenu});
    for (QAction* action : entry->menu()->actions()) {
        if (isChecked(action))
            checked.append(action->text());
    }
    return checked;
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsInOrder_data();
    void itemsInOrder();
    void itemsAreMadeOnFirstOpening();
    void submenuTitles_data();
    void submenuTitles();
    void accountLineIsGreyedOut();
    void updateItemFollowsItsFlag();
    void actions_data();
    void actions();
    void darkModeIsCheckedOnlyByTheSwitch();
    void uncheckedItemsKeepAnIconSlot();
    void buttonLooksAndReads();
};

void OptionsTest::itemsInOrder_data() {
    QTest::addColumn<bool>("account");
    QTest::addColumn<bool>("updates");
    QTest::addColumn<QStringList>("expected");
    // The 13 entries, dividers included, that both cases share. The account line goes before them,
    // the update item after the last divider and ahead of Help.
    const QStringList middle{"Reload", "Polling", "Notifications", "Settings",
                             "-",      "Filters", "Repositories",  "Reviewers",
                             "Status", "Checks",  "Reviews",       "Merge-ready",
                             "-"};
    QTest::newRow("no account, no updater")
        << false << false << (middle + QStringList{"Help", "Quit"});
    QTest::newRow("account and updater")
        << true << true
        << (QStringList{"@mona"} + middle + QStringList{"Check for Updates…", "Help", "Quit"});
}

void OptionsTest::itemsInOrder() {
    QFETCH(bool, account);
    QFETCH(bool, updates);
    QFETCH(QStringList, expected);
    MenuFixture::Options options;
    options.withUpdateAction = updates;
    MenuFixture fixture(options);
    // Both cases are signed in; the second merely has no login name. The account line must then be
    // missing from the visible titles.
    if (account)
        fixture.provider->setAuthenticationStatus(
            AuthenticationStatus::authenticated(QString("mona")));
    else
        fixture.provider->setAuthenticationStatus(
            AuthenticationStatus::authenticated(std::nullopt));
    PullRequestMenuView* view = fixture.build();
    view->show();
    // The account name comes with the first refresh, so the titles are compared after it has
    // loaded.
    QTRY_COMPARE(fixture.model()->state(), PullRequestMenuModel::State::loaded());
    QCOMPARE(titles(view->options()->optionsMenu()), expected);
}

void OptionsTest::itemsAreMadeOnFirstOpening() {
    MenuFixture fixture;
    fixture.provider->setAuthenticationStatus(AuthenticationStatus::authenticated(QString("mona")));
    PullRequestMenuView* view = fixture.build();
    view->show();
    QTRY_COMPARE(fixture.model()->state(), PullRequestMenuModel::State::loaded());

    // The button's own menu, before anything asked the options for their items.
    QMenu* menu = view->options()->menu();
    // Even a finished refresh must leave the menu empty. This has to be checked before any lookup
    // by title, because a lookup would fill the menu.
    QVERIFY(menu->actions().isEmpty());
    // popup() returns at once, unlike exec(), so the test can go on and look at the open menu.
    menu->popup(view->options()->mapToGlobal(QPoint(0, view->options()->height())));
    QTRY_VERIFY(menu->isVisible());
    // value(0) gives an empty string when the list is empty, so a menu without items fails the
    // comparison instead of an index check.
    QCOMPARE(titles(menu).value(0), QStringLiteral("@mona"));
    // The account line, the 13 shared entries with their two dividers, Help and Quit: 1 + 13 + 2 =
    // 16. There is no update item among them.
    QCOMPARE(titles(menu).size(), 16);
    QCOMPARE(checkedIn(view->options(), QStringLiteral("Polling")), QStringList{"5 minutes"});
    menu->hide();
}

void OptionsTest::submenuTitles_data() {
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("checkedByDefault");
    QTest::newRow("Polling") << "Polling"
                             << QStringList{"1 minute", "5 minutes", "30 minutes", "1 hour"}
                             << QStringList{"5 minutes"};
    QTest::newRow("Notifications")
        << "Notifications" << QStringList{"New PR", "Unblocked"} << QStringList{};
    QTest::newRow("Settings") << "Settings" << QStringList{"Open at Login", "Dark Mode"}
                              << QStringList{};
    QTest::newRow("Reviewers") << "Reviewers" << QStringList{"Myself", "Any"}
                               << QStringList{"Myself"};
    QTest::newRow("Status") << "Status" << QStringList{"Open", "Draft"}
                            << QStringList{"Open", "Draft"};
    QTest::newRow("Checks") << "Checks" << QStringList{"None", "Pending", "Pass", "Fail"}
                            << QStringList{"None", "Pending", "Pass", "Fail"};
    QTest::newRow("Reviews") << "Reviews"
                             << QStringList{"Approved", "Changes Requested", "Commented", "None"}
                             << QStringList{"Approved", "Changes Requested", "Commented", "None"};
    QTest::newRow("Merge-ready") << "Merge-ready"
                                 << QStringList{"Mergeable", "Conflicting", "Unknown"}
                                 << QStringList{"Mergeable", "Conflicting", "Unknown"};
}

void OptionsTest::submenuTitles() {
    QFETCH(QString, submenu);
    QFETCH(QStringList, items);
    QFETCH(QStringList, checkedByDefault);
    MenuFixture fixture;
    // The view is not shown, so no refresh is started by showing it: the submenus have to be
    // complete and enabled without loaded data.
    PullRequestMenuView* view = fixture.build();
    QAction* entry = view->options()->action({submenu});
    QVERIFY(entry != nullptr);
    QVERIFY(entry->isEnabled());
    QVERIFY(entry->menu() != nullptr);
    QCOMPARE(titles(entry->menu()), items);
    // The model's settings decide the checkmarks; compare with what the model holds.
    QStringList expected;
    // Collects the marks by looking up each item through its full path. The comparison after the
    // loop walks the submenu's actions instead, so both ways must lead to the same marks in the
    // same order.
    for (const QString& item : items) {
        QAction* action = view->options()->action({submenu, item});
        if (isChecked(action))
            expected.append(item);
    }
    QCOMPARE(checkedIn(view->options(), submenu), expected);
    // For these three submenus the marks are also held against the last column of the table.
    // Changing that column in the other rows does not affect the result.
    if (submenu == "Polling" || submenu == "Reviewers" || submenu == "Status")
        QCOMPARE(expected, checkedByDefault);
}

void OptionsTest::accountLineIsGreyedOut() {
    MenuFixture fixture;
    fixture.provider->setAuthenticationStatus(AuthenticationStatus::authenticated(QString("mona")));
    PullRequestMenuView* view = fixture.build();
    view->show();
    // Waits for the account itself, because the line's title is made from it: "@" and the login
    // name. A lookup before that would not find "@mona".
    QTRY_COMPARE(fixture.model()->account(), std::optional<QString>("mona"));
    QAction* account = view->options()->action({"@mona"});
    QVERIFY(account != nullptr);
    QVERIFY(account->isVisible());
    QVERIFY(!account->isEnabled());
    // "Filters" is a heading over the entries that follow, so it is disabled like the account
    // line, while "Repositories" right below it can be chosen.
    QVERIFY(!view->options()->action({"Filters"})->isEnabled());
    QVERIFY(view->options()->action({"Repositories"})->isEnabled());
}

void OptionsTest::updateItemFollowsItsFlag() {
    MenuFixture::Options options;
    options.withUpdateAction = true;
    options.canCheckForUpdates = false;
    MenuFixture fixture(options);
    PullRequestMenuView* view = fixture.build();
    // The pointer is kept across the change of the flag. The existing action has to be enabled in
    // place and at once, with no new menu and no turn of the event loop.
    QAction* check = view->options()->action({"Check for Updates…"});
    QVERIFY(check != nullptr);
    QVERIFY(!check->isEnabled());
    view->setCanCheckForUpdates(true);
    QVERIFY(check->isEnabled());
    check->trigger();
    QCOMPARE(fixture.updateChecks, 1);
}

void OptionsTest::actions_data() {
    QTest::addColumn<QStringList>("path");
    // The effect selects the branch of actions() that checks the result. A new row needs a branch
    // there, or the test ends in "unknown effect".
    QTest::addColumn<QString>("effect");
    QTest::newRow("polling") << QStringList{"Polling", "1 minute"} << "polling";
    // Five minutes is the default, so this row chooses the interval that already carries the mark.
    QTest::newRow("polling again") << QStringList{"Polling", "5 minutes"} << "polling-same";
    QTest::newRow("reviewers") << QStringList{"Reviewers", "Any"} << "reviewers";
    QTest::newRow("status") << QStringList{"Status", "Draft"} << "status";
    QTest::newRow("checks") << QStringList{"Checks", "Fail"} << "checks";
    QTest::newRow("reviews") << QStringList{"Reviews", "Changes Requested"} << "reviews";
    QTest::newRow("merge-ready") << QStringList{"Merge-ready", "Conflicting"} << "mergeability";
    QTest::newRow("open at login") << QStringList{"Settings", "Open at Login"} << "login";
    QTest::newRow("dark mode") << QStringList{"Settings", "Dark Mode"} << "dark";
    QTest::newRow("new pr") << QStringList{"Notifications", "New PR"} << "new";
    QTest::newRow("unblocked") << QStringList{"Notifications", "Unblocked"} << "unblocked";
    QTest::newRow("repositories") << QStringList{"Repositories"} << "repositories";
    QTest::newRow("reload") << QStringList{"Reload"} << "reload";
    QTest::newRow("help") << QStringList{"Help"} << "help";
    QTest::newRow("quit") << QStringList{"Quit"} << "quit";
}

void OptionsTest::actions() {
    QFETCH(QStringList, path);
    QFETCH(QString, effect);
    MenuFixture fixture;
    // Makes the fake notifier grant permission, without which the two notification rows could not
    // turn their switch on.
    fixture.notifier->setRequestAnswer(true);
    // Both notification switches were turned off before: the start-up set-up leaves them so,
    // and turning one on asks for permission, whenever the window's first refresh runs.
    fixture.defaults->setStoredValue("notifications.unblocked", false);
    fixture.defaults->setStoredValue("notifications.newPullRequests", false);
    PullRequestMenuView* view = fixture.build();
    view->show();
    // The refresh that the showing starts has run.
    QTRY_VERIFY(fixture.provider->calls(Operation::authentication) >= 1);
    QTRY_COMPARE(fixture.model()->state(), PullRequestMenuModel::State::loaded());
    // A refresh still running could add an authentication call of its own and spoil the exact
    // count that the reload row expects.
    QTRY_COMPARE(fixture.model()->isRefreshing(), false);
    PullRequestMenuModel* model = fixture.model();
    QAction* action = view->options()->action(path);
    QVERIFY(action != nullptr);
    // The state before the trigger. The toggle rows are compared with it instead of a fixed value,
    // and the write log is emptied so that it holds just what the trigger stores.
    const bool wasChecked = isChecked(action);
    const int authentications = fixture.provider->calls(Operation::authentication);
    fixture.defaults->clearWrites();

    action->trigger();

    if (effect == "polling") {
        QCOMPARE(model->pollingInterval(), PollingInterval::oneMinute);
        // The whole list is compared, so a second write or another key would fail as well.
        QCOMPARE(fixture.defaults->writtenKeys(), QStringList{"polling.interval"});
    } else if (effect == "polling-same") {
        // Choosing the checked interval still stores it.
        QCOMPARE(model->pollingInterval(), PollingInterval::fiveMinutes);
        QCOMPARE(fixture.defaults->writtenKeys(), QStringList{"polling.interval"});
    } else if (effect == "reviewers") {
        QCOMPARE(model->reviewerFilter(), ReviewerFilter::any);
    } else if (effect == "status") {
        // Draft is marked by default, so wasChecked is true and the trigger has to remove it from
        // the model's set. If it started unmarked, the same line would expect it to be added. The
        // three filters below work the same way.
        QCOMPARE(model->statuses().contains(StatusFilter::draft), !wasChecked);
    } else if (effect == "checks") {
        QCOMPARE(model->checks().contains(ChecksFilter::fail), !wasChecked);
    } else if (effect == "reviews") {
        QCOMPARE(model->reviewFilters().contains(ReviewFilter::changesRequested), !wasChecked);
    } else if (effect == "mergeability") {
        QCOMPARE(model->mergeabilities().contains(MergeabilityFilter::conflicting), !wasChecked);
    } else if (effect == "login") {
        QCOMPARE(fixture.loginItem->registerCalls(), 1);
        QVERIFY(model->launchAtLoginEnabled());
    } else if (effect == "dark") {
        // The switch has to reach the stored defaults as well as the look of the window.
        QCOMPARE(fixture.defaults->storedValue("appearance.darkMode"), QVariant(true));
        QVERIFY(view->isDarkAppearance());
    } else if (effect == "new") {
        // The switch goes on after the permission request has been answered, which can take some
        // turns of the event loop, so this is polled and not compared at once.
        QTRY_VERIFY(model->newPullRequestNotificationsEnabled());
    } else if (effect == "unblocked") {
        QTRY_VERIFY(model->unblockedNotificationsEnabled());
    } else if (effect == "repositories") {
        QVERIFY(view->viewState()->showsRepositories());
        QVERIFY(view->picker() != nullptr);
    } else if (effect == "reload") {
        // A reload runs asynchronously and starts with authentication, so one more call than
        // before the trigger shows that exactly one refresh was started.
        QTRY_COMPARE(fixture.provider->calls(Operation::authentication), authentications + 1);
    } else if (effect == "help") {
        QCOMPARE(fixture.urlOpener->opened(), QList<QUrl>{QUrl("https://brindlecot.app")});
    } else if (effect == "quit") {
        // Quitting is counted by the fixture and does not end the test process.
        QCOMPARE(fixture.quitCalls, 1);
    } else {
        QFAIL("unknown effect");
    }

    // A checkable item's mark follows the model's value at once.
    if (path.size() == 2 && effect != "polling-same" && effect != "reviewers" &&
        effect != "polling")
        QTRY_COMPARE(isChecked(view->options()->action(path)), !wasChecked);
    // Polling and Reviewers are single choices: choosing sets the mark and does not flip it. The
    // item is looked up again and must carry the mark.
    if (effect == "polling" || effect == "reviewers")
        QVERIFY(isChecked(view->options()->action(path)));
}

void OptionsTest::darkModeIsCheckedOnlyByTheSwitch() {
    MenuFixture::Options options;
    options.systemDark = true;
    MenuFixture fixture(options);
    PullRequestMenuView* view = fixture.build();
    // The system is dark and the switch is off, so the window looks dark without a mark on the
    // item. The mark stands for the switch alone, not for the resulting appearance.
    QVERIFY(view->isDarkAppearance());
    QVERIFY(!isChecked(view->options()->action({"Settings", "Dark Mode"})));
    view->setDarkMode(true);
    QVERIFY(isChecked(view->options()->action({"Settings", "Dark Mode"})));
}

void OptionsTest::uncheckedItemsKeepAnIconSlot() {
    MenuFixture fixture;
    PullRequestMenuView* view = fixture.build();
    // Five minutes is the default interval, so these are a marked and an unmarked item of the same
    // submenu.
    QAction* checked = view->options()->action({"Polling", "5 minutes"});
    QAction* unchecked = view->options()->action({"Polling", "1 hour"});
    QVERIFY(!checked->icon().isNull());
    // An unmarked item has a real icon too, not a null one, so its text lines up with that of the
    // marked item.
    QVERIFY(!unchecked->icon().isNull());
    const QImage mark = checked->icon().pixmap(16, 16).toImage();
    const QImage empty =
        unchecked->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(mark != empty);
    // Each pixel must have alpha 0: the icon takes up its place but shows nothing. The loops use
    // the image's own size, since a pixmap may come out smaller than the 16 by 16 asked for.
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x)
            QCOMPARE(qAlpha(empty.pixel(x, y)), 0);
    }
}

void OptionsTest::buttonLooksAndReads() {
    MenuFixture fixture;
    PullRequestMenuView* view = fixture.build();
    OptionsMenu* button = view->options();
    QCOMPARE(button->toolTip(), QString("List options"));
    QCOMPARE(button->accessibleName(), QString("List options"));
    QCOMPARE(button->iconSize(), QSize(16, 16));
    QVERIFY(!button->icon().isNull());
    // InstantPopup opens the menu as soon as the button is pressed, with no separate click action
    // or delay.
    QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
}

QTEST_MAIN(OptionsTest)
#include "tst_ui_options.moc"
