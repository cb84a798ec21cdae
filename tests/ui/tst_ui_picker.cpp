/*
 * Checks how repositories are grouped and labelled, then works the picker inside a whole menu view
 * by mouse and keyboard. MenuFixture supplies the model, the view, a fake provider and the stored
 * defaults; a click or key goes through a widget to the model, and the tests read the outcome from
 * both. The picker is opened and closed through showsRepositories on the view state, and picker()
 * returns null once a closed picker is gone. Refreshing takes turns of the event loop, so a test
 * that needs the list or a new selection waits for it first. The last tests measure geometry and
 * rendered pixels.
 */
#include "Contrast.h"
#include "fixtures/MenuFixture.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/OptionsMenu.h"
#include "brindlecot/ui/RepositoryGroups.h"
#include "brindlecot/ui/RepositoryPicker.h"
#include "brindlecot/ui/Theme.h"
#include "brindlecot/ui/ThemeStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QtTest>

namespace {

// With no visibility given the optional stays empty, which is the case labelled "Unknown
// visibility".
RepositorySummary repository(const QString& fullName,
                             std::optional<QString> visibility = std::nullopt) {
    return RepositorySummary{fullName, std::move(visibility), std::nullopt, std::nullopt, false};
}

/// "owner: a, b" per group.
QStringList describe(const QList<RepositoryGroup>& groups) {
    QStringList lines;
    for (const RepositoryGroup& group : groups) {
        QStringList names;
        for (const RepositorySummary& r : group.repositories)
            names.append(r.fullName);
        // Writes a group as "acme: acme/Repo1, acme/repo2", so that comparing the lines checks the
        // grouping, the order of owners and the order within each owner together.
        lines.append(group.owner + ": " + names.join(", "));
    }
    return lines;
}

// Owner rows carry the property "owner" and repository rows "fullName". A property that is not set
// reads as an empty string and matches no name, so the two kinds are not mixed up. Returns null
// when there is no such row; the pointer holds until the list is made anew.
QCheckBox* boxFor(RepositoryPicker* picker, const char* property, const QString& value) {
    for (QCheckBox* box : picker->checkBoxes()) {
        if (box->property(property).toString() == value)
            return box;
    }
    return nullptr;
}

/// The window shown, its first refresh done, and the picker open with the keyboard in it.
RepositoryPicker* openPicker(MenuFixture& fixture) {
    PullRequestMenuView* view = fixture.build();
    view->show();
    // Keyboard focus needs an active window, so being exposed is not enough. A timeout returns
    // null because QVERIFY cannot be used in a function that returns a value; callers check the
    // result instead.
    if (!QTest::qWaitForWindowActive(view))
        return nullptr;
    // Both conditions are needed: before the first refresh starts the model is not refreshing
    // either, and the list may be filled while the refresh is still running.
    if (!QTest::qWaitFor([&] {
            return !fixture.model()->repositories().isEmpty() && !fixture.model()->isRefreshing();
        }))
        return nullptr;
    view->viewState()->setShowsRepositories(true);
    return view->picker();
}

} // namespace

class PickerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groups_data();
    void groups();
    void visibility_data();
    void visibility();
    void emptyPickerStillSelects();
    void ownerAndRepositoryCheckboxes();
    void projectDirectoryIsWrittenOnEveryKeystroke();
    void doneAndReturnClose();
    void keyboardStaysOnTheToggledBox_data();
    void keyboardStaysOnTheToggledBox();
    void focusSurvivesANewRepositoryList();
    void returnFiresDoneWhereverTheFocusIs_data();
    void returnFiresDoneWhereverTheFocusIs();
    void selectionButtonsStandApart();
    void controlEdgesStandOutFromTheCard_data();
    void controlEdgesStandOutFromTheCard();
};

void PickerTest::groups_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // Numbers compare by value and case is ignored, so 1, 2, 10 come in that order and the capital
    // in Repo1 makes no difference.
    QTest::newRow("natural order") << QStringList{"acme/repo10", "acme/repo2", "acme/Repo1"}
                                   << QStringList{"acme: acme/Repo1, acme/repo2, acme/repo10"};
    QTest::newRow("owners sorted") << QStringList{"zeta/a", "Alpha/b", "mid/c"}
                                   << QStringList{"Alpha: Alpha/b", "mid: mid/c", "zeta: zeta/a"};
    // A name without a slash serves as its own owner.
    QTest::newRow("no slash is its own group")
        << QStringList{"solo", "acme/x"} << QStringList{"acme: acme/x", "solo: solo"};
    // The owner is the first piece that is not empty: "/x/y" belongs to x and joins x/z, while its
    // full name stays as it was.
    QTest::newRow("empty first piece") << QStringList{"/x/y", "x/z"} << QStringList{"x: /x/y, x/z"};
    // With no piece left, the whole name stands in as the owner.
    QTest::newRow("only slashes") << QStringList{"/", "a/b"} << QStringList{"/: /", "a: a/b"};
    // acme and Acme stay two groups, but sorting ignores case, so zed does not come between them.
    QTest::newRow("owners differing in case stand together")
        << QStringList{"acme/b", "zed/q", "Acme/a"}
        << QStringList{"acme: acme/b", "Acme: Acme/a", "zed: zed/q"};
    QTest::newRow("numbers in owners")
        << QStringList{"team10/a", "team9/a"} << QStringList{"team9: team9/a", "team10: team10/a"};
}

// Only the names matter here, so the summaries are made without a visibility.
void PickerTest::groups() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QList<RepositorySummary> repositories;
    for (const QString& name : names)
        repositories.append(repository(name));
    QCOMPARE(describe(RepositoryGroups::make(repositories)), expected);
}

// Private in any capitals gives the closed eye, and the other values, the absent one included,
// give the open eye. The label capitalises each word and lowers the rest: "PRIVATE" becomes
// "Private" and "team only" becomes "Team Only".
void PickerTest::visibility_data() {
    QTest::addColumn<std::optional<QString>>("visibility");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("label");
    QTest::newRow("private") << std::optional<QString>("private") << "eye-closed"
                             << "Private";
    QTest::newRow("capitals") << std::optional<QString>("PRIVATE") << "eye-closed"
                              << "Private";
    QTest::newRow("public") << std::optional<QString>("public") << "eye"
                            << "Public";
    QTest::newRow("internal") << std::optional<QString>("internal") << "eye"
                              << "Internal";
    QTest::newRow("words") << std::optional<QString>("team only") << "eye"
                           << "Team Only";
    QTest::newRow("absent") << std::optional<QString>() << "eye"
                            << "Unknown visibility";
}

void PickerTest::visibility() {
    QFETCH(std::optional<QString>, visibility);
    QFETCH(QString, icon);
    QFETCH(QString, label);
    const RepositorySummary summary = repository("a/b", visibility);
    QCOMPARE(RepositoryGroups::visibilityIcon(summary), icon);
    QCOMPARE(RepositoryGroups::visibilityLabel(summary), label);
}

void PickerTest::emptyPickerStillSelects() {
    MenuFixture fixture;
    // The first refresh never gets past its authentication step.
    fixture.provider->hold(FakePullRequestProvider::Operation::authentication, true);
    // The hold above is set before the view is built, so the first refresh cannot slip past it and
    // fill the list.
    PullRequestMenuView* view = fixture.build();
    view->viewState()->setShowsRepositories(true);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    RepositoryPicker* picker = view->picker();
    QVERIFY(picker != nullptr);
    // Before any refresh: no repositories, but the stored selection counts.
    QVERIFY(fixture.model()->repositories().isEmpty());
    QVERIFY(picker->emptyState()->isVisible());
    // The count comes from the stored selection and not from boxes, of which there are none yet.
    QCOMPARE(picker->countLabel()->text(), QString("3 selected"));
    QVERIFY(picker->checkBoxes().isEmpty());
    // Select All replaces the selection with the names listed. With none listed, the count falls
    // from 3 to 0.
    QTest::mouseClick(picker->selectAllButton(), Qt::LeftButton);
    QCOMPARE(picker->countLabel()->text(), QString("0 selected"));
}

void PickerTest::ownerAndRepositoryCheckboxes() {
    MenuFixture::Options options;
    // One name that the provider lists and one that it does not, to show how a selection outlives
    // its repository.
    options.selectedRepositories = {"acme/app", "gone/repository"};
    MenuFixture fixture(options);
    PullRequestMenuView* view = fixture.build();
    view->show();
    QTRY_VERIFY(!fixture.model()->repositories().isEmpty());
    view->viewState()->setShowsRepositories(true);
    RepositoryPicker* picker = view->picker();
    QVERIFY(!picker->emptyState()->isVisible());
    // Names no longer listed still count.
    QCOMPARE(picker->countLabel()->text(),
             QString::number(fixture.model()->selectedRepositories().size()) + " selected");

    // acme has four repositories: an owner row; octo and solo have one: none.
    QVERIFY(boxFor(picker, "owner", "acme") != nullptr);
    // An owner with a single repository gets no row of its own, since its box would do the same as
    // the one below it.
    QVERIFY(boxFor(picker, "owner", "octo") == nullptr);
    QVERIFY(boxFor(picker, "owner", "solo") == nullptr);
    QStringList order;
    // A box has one of the two properties set and the other reads as empty, so joining them gives
    // its name whichever kind it is.
    for (QCheckBox* box : picker->checkBoxes())
        order.append(box->property("owner").toString() + box->property("fullName").toString());
    // The owner's row comes first and its repositories follow in natural order, repo2 before
    // repo10.
    QCOMPARE(order, (QStringList{"acme", "acme/api", "acme/app", "acme/repo2", "acme/repo10",
                                 "octo/widgets", "solo"}));
    // Visibility, full name and language, joined by commas. The language is dropped when it is not
    // known, as for acme/repo10.
    QCOMPARE(boxFor(picker, "fullName", "acme/app")->accessibleName(),
             QString("Private, acme/app, Swift"));
    QCOMPARE(boxFor(picker, "fullName", "acme/repo10")->accessibleName(),
             QString("Public, acme/repo10"));
    QCOMPARE(boxFor(picker, "fullName", "octo/widgets")->accessibleName(),
             QString("Unknown visibility, octo/widgets, TypeScript"));

    QCheckBox* owner = boxFor(picker, "owner", "acme");
    // Only acme/app of the four is selected, and the owner's box is checked only when all of them
    // are. Its accessible name tells what a click will do.
    QVERIFY(!owner->isChecked());
    QCOMPARE(owner->accessibleName(), QString("acme, Select All"));
    owner->click();
    QTRY_VERIFY(fixture.model()->selectedRepositories().contains("acme/repo10"));
    for (const char* name : {"acme/api", "acme/app", "acme/repo2", "acme/repo10"})
        QVERIFY(fixture.model()->selectedRepositories().contains(name));
    // Now that all four are selected the same box offers the opposite, and the next click takes
    // them out again.
    owner = boxFor(picker, "owner", "acme");
    QVERIFY(owner->isChecked());
    QCOMPARE(owner->accessibleName(), QString("acme, Unselect All"));
    owner->click();
    QTRY_VERIFY(!fixture.model()->selectedRepositories().contains("acme/api"));

    QCheckBox* solo = boxFor(picker, "fullName", "solo");
    QVERIFY(!solo->isChecked());
    solo->click();
    QTRY_VERIFY(fixture.model()->selectedRepositories().contains("solo"));
    QTRY_VERIFY(boxFor(picker, "fullName", "solo")->isChecked());

    // Select None also clears names that are not listed, such as gone/repository, or the count
    // would not reach 0.
    QTest::mouseClick(picker->selectNoneButton(), Qt::LeftButton);
    QCOMPARE(picker->countLabel()->text(), QString("0 selected"));
    QTest::mouseClick(picker->selectAllButton(), Qt::LeftButton);
    // The count equals the number of listed repositories, so the unlisted name has not come back.
    QCOMPARE(picker->countLabel()->text(),
             QString::number(MenuFixture::sampleRepositories().size()) + " selected");
}

void PickerTest::projectDirectoryIsWrittenOnEveryKeystroke() {
    MenuFixture fixture;
    PullRequestMenuView* view = fixture.build();
    view->viewState()->setShowsRepositories(true);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    RepositoryPicker* picker = view->picker();
    QCOMPARE(picker->projectDirectoryField()->placeholderText(), QString("/path/to/projects"));
    QCOMPARE(picker->hintLabel()->text(),
             QString("Repositories open from <project directory>/<repository>."));
    // Building the view may write defaults of its own, so the record is emptied just before
    // typing.
    fixture.defaults->clearWrites();
    QTest::keyClicks(picker->projectDirectoryField(), "~/Projects");
    // "~/Projects" has ten characters, and each one typed writes the key once, so nothing is held
    // back until the field loses focus.
    QCOMPARE(fixture.defaults->writtenKeys(), QStringList(10, "editor.projectDirectory"));
    // The tilde is kept as typed and not expanded to a home folder.
    QCOMPARE(fixture.model()->projectDirectory(), QString("~/Projects"));
}

void PickerTest::doneAndReturnClose() {
    MenuFixture fixture;
    PullRequestMenuView* view = fixture.build();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    view->viewState()->setShowsRepositories(true);
    QTest::mouseClick(view->picker()->doneButton(), Qt::LeftButton);
    QCOMPARE(view->viewState()->showsRepositories(), false);

    view->viewState()->setShowsRepositories(true);
    // Return reaches the button because it is the default one, even with the keyboard in the text
    // field.
    QVERIFY(view->picker()->doneButton()->isDefault());
    QTest::keyClick(view->picker()->projectDirectoryField(), Qt::Key_Return);
    QCOMPARE(view->viewState()->showsRepositories(), false);
}

// One row toggles a repository and the other an owner, whose click changes several boxes at once.
void PickerTest::keyboardStaysOnTheToggledBox_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::newRow("repository") << "fullName"
                                << "acme/repo2";
    QTest::newRow("owner") << "owner"
                           << "acme";
}

void PickerTest::keyboardStaysOnTheToggledBox() {
    QFETCH(QString, property);
    QFETCH(QString, value);
    MenuFixture fixture;
    RepositoryPicker* picker = openPicker(fixture);
    QVERIFY(picker != nullptr);
    // The guarded pointer turns null if the box is deleted, which is how a rebuilt list is told
    // from one updated in place.
    const QPointer<QCheckBox> box = boxFor(picker, qPrintable(property), value);
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    const QList<QCheckBox*> before = picker->checkBoxes();

    // Space toggles the box; the box itself, not a new one, keeps the keyboard.
    QTest::keyClick(box, Qt::Key_Space);
    // Fits both rows: acme/repo2 is either the box toggled or one of those its owner selects.
    QTRY_VERIFY(fixture.model()->selectedRepositories().contains("acme/repo2"));
    // Lets events still queued run first, so that a rebuild waiting there would show in the checks
    // below.
    QApplication::processEvents();
    QVERIFY2(box, "the toggled box was made anew");
    // Compares the pointers, so it asks for the very same boxes in the same order.
    QVERIFY(picker->checkBoxes() == before);
    QVERIFY(QApplication::focusWidget() == box.data());
    QVERIFY(box->isChecked());
    // The boxes it touched follow the model in place.
    for (QCheckBox* other : picker->checkBoxes()) {
        // Owner boxes have no full name and are skipped here.
        const QString name = other->property("fullName").toString();
        if (!name.isEmpty())
            QCOMPARE(other->isChecked(), fixture.model()->selectedRepositories().contains(name));
    }

    // Down goes on to the next box, and Space there toggles that one.
    const qsizetype at = before.indexOf(box.data());
    QTest::keyClick(box, Qt::Key_Down);
    // From acme/repo2 the next box is acme/repo10, and from the owner's row it is acme/api.
    const QPointer<QCheckBox> next = before.at(at + 1);
    QVERIFY(QApplication::focusWidget() == next.data());
    // Read beforehand because the starting state differs: after the owner was toggled acme/api is
    // already checked, and Space clears it.
    const bool wasChecked = next->isChecked();
    QTest::keyClick(next, Qt::Key_Space);
    QTRY_COMPARE(next->isChecked(), !wasChecked);
    QVERIFY(next);
    QVERIFY(QApplication::focusWidget() == next.data());
}

void PickerTest::focusSurvivesANewRepositoryList() {
    MenuFixture fixture;
    RepositoryPicker* picker = openPicker(fixture);
    QVERIFY(picker != nullptr);
    // The box is not held on to, because the rebuild below replaces it.
    boxFor(picker, "fullName", "octo/widgets")->setFocus(Qt::TabFocusReason);

    // A refresh delivers one more repository: the list is made anew, the keyboard stays.
    QList<RepositorySummary> repositories = MenuFixture::sampleRepositories();
    // acme/zeta sorts before octo/widgets and pushes it down one place, so focus that went back by
    // position would land on the wrong box.
    repositories.append(repository("acme/zeta"));
    fixture.provider->setRepositoryList(repositories);
    fixture.model()->refresh();
    QTRY_VERIFY(boxFor(picker, "fullName", "acme/zeta") != nullptr);
    // Looked up again by name: the focus has to be on the new box for the same repository.
    QVERIFY(QApplication::focusWidget() == boxFor(picker, "fullName", "octo/widgets"));
}

void PickerTest::returnFiresDoneWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("repository checkbox") << "repository";
    QTest::newRow("repository checkbox after a toggle") << "toggled";
    QTest::newRow("owner checkbox") << "owner";
    QTest::newRow("Select All") << "select all";
    QTest::newRow("project directory") << "directory";
    QTest::newRow("Done") << "done";
    // This row leaves the focus alone, so it tests the place the picker chose on opening.
    QTest::newRow("where the picker put it") << "opening";
}

void PickerTest::returnFiresDoneWhereverTheFocusIs() {
    QFETCH(QString, focus);
    MenuFixture fixture;
    RepositoryPicker* picker = openPicker(fixture);
    QVERIFY(picker != nullptr);
    PullRequestMenuView* view = fixture.view();
    // The focus must already be on something inside the picker, before the test moves it.
    QVERIFY(picker->isAncestorOf(QApplication::focusWidget()));
    QWidget* target = nullptr;
    if (focus == "repository" || focus == "toggled")
        target = boxFor(picker, "fullName", "solo");
    else if (focus == "owner")
        target = boxFor(picker, "owner", "acme");
    else if (focus == "select all")
        target = picker->selectAllButton();
    else if (focus == "directory")
        target = picker->projectDirectoryField();
    else if (focus == "done")
        target = picker->doneButton();
    if (target != nullptr)
        target->setFocus(Qt::TabFocusReason);
    if (focus == "toggled") {
        QTest::keyClick(target, Qt::Key_Space);
        QTRY_VERIFY(fixture.model()->selectedRepositories().contains("solo"));
    }
    // Taken after the optional toggle and before Return, so any difference later is due to Return.
    const QStringList selected = fixture.model()->selectedRepositories().values();

    // Sent to whatever has the focus and not to the target, which is null in the "opening" row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(view->viewState()->showsRepositories(), false);
    // The state changes at once while the picker itself may go a little later, hence the wait.
    QTRY_VERIFY(view->picker() == nullptr);
    // Return is "Done" alone: it toggles nothing on its way.
    QStringList after = fixture.model()->selectedRepositories().values();
    QStringList before = selected;
    // The names come out of a set in no fixed order, so both lists are sorted before they are
    // compared.
    after.sort();
    before.sort();
    QCOMPARE(after, before);
    // The keyboard is back on the button that opens the picker.
    QVERIFY(QApplication::focusWidget() == view->options());
}

void PickerTest::selectionButtonsStandApart() {
    MenuFixture fixture;
    RepositoryPicker* picker = openPicker(fixture);
    QVERIFY(picker != nullptr);
    const QRect all = picker->selectAllButton()->geometry();
    const QRect none = picker->selectNoneButton()->geometry();
    // Equal tops put the buttons in one row, without which the horizontal gap would mean nothing.
    QCOMPARE(all.top(), none.top());
    // QRect::right() is the last column inside the rectangle, hence the extra 1: a button ending
    // at column 79 and the next starting at 86 are 6 apart.
    QVERIFY2(none.left() - all.right() - 1 >= 6,
             qPrintable(QString("%1 points apart").arg(none.left() - all.right() - 1)));
}

void PickerTest::controlEdgesStandOutFromTheCard_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void PickerTest::controlEdgesStandOutFromTheCard() {
    QFETCH(bool, dark);
    MenuFixture::Options options;
    // Set before the fixture is built, so the view starts in the light or dark scheme under test.
    options.systemDark = dark;
    MenuFixture fixture(options);
    RepositoryPicker* picker = openPicker(fixture);
    QVERIFY(picker != nullptr);
    // Nothing focused: each edge as it is at rest.
    picker->setFocus();
    // The contrast is measured against this colour, the surface the controls lie on.
    const QColor card = Theme::cardSurface(dark);
    const QImage image = fixture.view()->grab().toImage();
    // The lines below are in widget coordinates and are used as image pixels, which holds only at
    // a ratio of 1.
    QCOMPARE(image.devicePixelRatio(), 1.0);
    // Maps a point from a control into the grabbed view, since the image covers the whole view.
    const auto in = [&](const QWidget* widget, QPoint point) {
        return widget->mapTo(fixture.view(), point);
    };
    // QVERIFY2 returns from this lambda alone, so after a failure the remaining controls are still
    // measured and reported too.
    const auto check = [&](const char* what, const QLine& line) {
        const double ratio = strongestContrastAlong(image, line, card);
        QVERIFY2(ratio >= 3, qPrintable(QString("%1: %2:1").arg(what).arg(ratio, 0, 'f', 2)));
    };

    // Across the text field's top edge, right of its text.
    const QLineEdit* field = picker->projectDirectoryField();
    const int x = field->width() - 6;
    // Runs from 2 px outside the field to 3 px inside, so the line crosses the edge even if it is
    // drawn slightly inwards.
    check("text field", QLine(in(field, {x, -2}), in(field, {x, 3})));

    // Across an unchecked box's left edge, through its middle.
    QCheckBox* box = boxFor(picker, "fullName", "solo");
    // The outline is what is measured, so the box has to be an unchecked one.
    QVERIFY(!box->isChecked());
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // The style's indicator rectangle is turned into the square that is drawn, since the outline
    // follows the square and not the rectangle around it.
    const QRectF square = ThemeStyle::checkBoxSquare(indicator);
    // A point on the left edge at half height. The cast drops fractions, and the line of 2 px
    // outwards and 3 px inwards covers that shift.
    const QPoint middle(int(square.left()), int(square.center().y()));
    check("unchecked checkbox",
          QLine(in(box, middle - QPoint(2, 0)), in(box, middle + QPoint(3, 0))));

    // Across a push button's left edge.
    const QPushButton* button = picker->selectAllButton();
    // Half height keeps the line clear of the button's corners.
    const int y = button->height() / 2;
    check("push button", QLine(in(button, {-2, y}), in(button, {3, y})));
}

QTEST_MAIN(PickerTest)
#include "tst_ui_picker.moc"
