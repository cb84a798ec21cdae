/*
 * Checks repository grouping and visibility labels with tables of names, and the picker itself
 * inside a built menu window. The widget tests open the picker through setShowsRepositories on the
 * view state, use its buttons, boxes and text field, and read the outcome from the model, the
 * stored defaults or the picker's labels. Check boxes are found by their dynamic properties
 * "owner" and "fullName" rather than by position. Rows come from the refresh that showing the
 * window starts, so the check box test waits for repositories before it opens the picker.
 */
#include "fixtures/MenuFixture.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/RepositoryGroups.h"
#include "brindlecot/ui/RepositoryPicker.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

RepositorySummary repository(const QString& fullName,
                             std::optional<QString> visibility = std::nullopt) {
    return RepositorySummary{fullName, std::move(visibility), std::nullopt, std::nullopt, false};
}

/// "owner: a, b" per group.
QStringList describe(const QList<RepositoryGroup>& groups) {
    // Full names are printed as they are, so one string comparison covers the owner, the members
    // and their order, and a leading slash stays visible.
    QStringList lines;
    for (const RepositoryGroup& group : groups) {
        QStringList names;
        for (const RepositorySummary& r : group.repositories)
            names.append(r.fullName);
        lines.append(group.owner + ": " + names.join(", "));
    }
    return lines;
}

QCheckBox* boxFor(RepositoryPicker* picker, const char* property, const QString& value) {
    for (QCheckBox* box : picker->checkBoxes()) {
        // A box without the property reads as an empty string, so searching by "fullName" passes
        // over owner rows and searching by "owner" passes over repository rows. When nothing
        // matches, the result is null, which the tests use to prove that an owner has no row.
        if (box->property(property).toString() == value)
            return box;
    }
    return nullptr;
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
};

void PickerTest::groups_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");
    // Digits are compared as numbers and letter case is ignored: Repo1, repo2, repo10. Plain text
    // order would put repo10 before repo2.
    QTest::newRow("natural order") << QStringList{"acme/repo10", "acme/repo2", "acme/Repo1"}
                                   << QStringList{"acme: acme/Repo1, acme/repo2, acme/repo10"};
    QTest::newRow("owners sorted") << QStringList{"zeta/a", "Alpha/b", "mid/c"}
                                   << QStringList{"Alpha: Alpha/b", "mid: mid/c", "zeta: zeta/a"};
    QTest::newRow("no slash is its own group")
        << QStringList{"solo", "acme/x"} << QStringList{"acme: acme/x", "solo: solo"};
    // The owner is the first piece that is not empty, so "/x/y" belongs to x and shares a group
    // with "x/z".
    QTest::newRow("empty first piece") << QStringList{"/x/y", "x/z"} << QStringList{"x: /x/y, x/z"};
    // With no piece left between the slashes, the whole name serves as the owner.
    QTest::newRow("only slashes") << QStringList{"/", "a/b"} << QStringList{"/: /", "a: a/b"};
    // Sorting ignores case but grouping does not: acme and Acme stay two groups, side by side and
    // ahead of zed.
    QTest::newRow("owners differing in case stand together")
        << QStringList{"acme/b", "zed/q", "Acme/a"}
        << QStringList{"acme: acme/b", "Acme: Acme/a", "zed: zed/q"};
    QTest::newRow("numbers in owners")
        << QStringList{"team10/a", "team9/a"} << QStringList{"team9: team9/a", "team10: team10/a"};
}

void PickerTest::groups() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QList<RepositorySummary> repositories;
    for (const QString& name : names)
        repositories.append(repository(name));
    QCOMPARE(describe(RepositoryGroups::make(repositories)), expected);
}

void PickerTest::visibility_data() {
    QTest::addColumn<std::optional<QString>>("visibility");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("label");
    QTest::newRow("private") << std::optional<QString>("private") << "eye-closed"
                             << "Private";
    // The value is matched without regard to case, and the label is recased too: "PRIVATE" becomes
    // "Private".
    QTest::newRow("capitals") << std::optional<QString>("PRIVATE") << "eye-closed"
                              << "Private";
    QTest::newRow("public") << std::optional<QString>("public") << "eye"
                            << "Public";
    QTest::newRow("internal") << std::optional<QString>("internal") << "eye"
                              << "Internal";
    // An unfamiliar value is shown with a capital on each word, and anything other than private
    // gets the open eye.
    QTest::newRow("words") << std::optional<QString>("team only") << "eye"
                           << "Team Only";
    // A missing visibility is named as unknown in the label but still uses the open eye.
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
    PullRequestMenuView* view = fixture.build();
    // Set before the window is shown, so the picker is there from the start, while the refresh is
    // still held.
    view->viewState()->setShowsRepositories(true);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    RepositoryPicker* picker = view->picker();
    QVERIFY(picker != nullptr);
    // Before any refresh: no repositories, but the stored selection counts.
    QVERIFY(fixture.model()->repositories().isEmpty());
    // isVisible() is true just when the parents are shown as well, so the window has to be exposed
    // before this check.
    QVERIFY(picker->emptyState()->isVisible());
    // The count comes from the stored selection and not from the rows, so it reads 3 although
    // there is no box to tick.
    QCOMPARE(picker->countLabel()->text(), QString("3 selected"));
    QVERIFY(picker->checkBoxes().isEmpty());
    // Selecting all replaces the selection by the listed repositories. None are listed, so the
    // count drops from 3 to 0.
    QTest::mouseClick(picker->selectAllButton(), Qt::LeftButton);
    QCOMPARE(picker->countLabel()->text(), QString("0 selected"));
}

void PickerTest::ownerAndRepositoryCheckboxes() {
    MenuFixture::Options options;
    // One name that the provider lists and one that it does not, to show that the count includes
    // both.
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
    QVERIFY(boxFor(picker, "owner", "octo") == nullptr);
    QVERIFY(boxFor(picker, "owner", "solo") == nullptr);
    QStringList order;
    // A box has a value in one of the two properties, so joining them gives the owner's name for
    // an owner row and the full name for a repository row. The result shows the owner row ahead of
    // its repositories.
    for (QCheckBox* box : picker->checkBoxes())
        order.append(box->property("owner").toString() + box->property("fullName").toString());
    QCOMPARE(order, (QStringList{"acme", "acme/api", "acme/app", "acme/repo2", "acme/repo10",
                                 "octo/widgets", "solo"}));
    // Visibility, full name and a third part that is left out when the repository has none, as in
    // acme/repo10 below.
    QCOMPARE(boxFor(picker, "fullName", "acme/app")->accessibleName(),
             QString("Private, acme/app, Swift"));
    QCOMPARE(boxFor(picker, "fullName", "acme/repo10")->accessibleName(),
             QString("Public, acme/repo10"));
    QCOMPARE(boxFor(picker, "fullName", "octo/widgets")->accessibleName(),
             QString("Unknown visibility, octo/widgets, TypeScript"));

    QCheckBox* owner = boxFor(picker, "owner", "acme");
    // Just acme/app out of four is selected. A partly selected owner counts as unchecked, so the
    // click selects the rest instead of clearing the one.
    QVERIFY(!owner->isChecked());
    QCOMPARE(owner->accessibleName(), QString("acme, Select All"));
    owner->click();
    QTRY_VERIFY(fixture.model()->selectedRepositories().contains("acme/repo10"));
    for (const char* name : {"acme/api", "acme/app", "acme/repo2", "acme/repo10"})
        QVERIFY(fixture.model()->selectedRepositories().contains(name));
    // The box is looked up again after the change, so the test does not depend on the picker
    // keeping the same widgets. The accessible name now offers the opposite action.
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

    // A count of 0 means that the unlisted "gone/repository" has been dropped too. Selecting all
    // afterwards gives the sample repositories alone and does not bring it back.
    QTest::mouseClick(picker->selectNoneButton(), Qt::LeftButton);
    QCOMPARE(picker->countLabel()->text(), QString("0 selected"));
    QTest::mouseClick(picker->selectAllButton(), Qt::LeftButton);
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
    // Whatever start-up stored is forgotten, so the log holds just the writes caused by typing.
    fixture.defaults->clearWrites();
    QTest::keyClicks(picker->projectDirectoryField(), "~/Projects");
    // "~/Projects" has 10 characters and each one stores the text so far, which makes 10 writes of
    // the same key.
    QCOMPARE(fixture.defaults->writtenKeys(), QStringList(10, "editor.projectDirectory"));
    // The tilde is kept as typed and not expanded to the home folder.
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
    QVERIFY(view->picker()->doneButton()->isDefault());
    // The key goes to the text field and not to the button: Return has to close the picker while
    // the user is still typing. Being the default button is checked just before.
    QTest::keyClick(view->picker()->projectDirectoryField(), Qt::Key_Return);
    QCOMPARE(view->viewState()->showsRepositories(), false);
}

QTEST_MAIN(PickerTest)
#include "tst_ui_picker.moc"
