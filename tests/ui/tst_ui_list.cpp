/*
 * Drives the pull request list from three sides: the model alone under setRows, a shown view under
 * clicks, menu and scrolling, and the row delegate's layout without a window. Rows are made by
 * number, so a test can tell them apart by number, title or storage key. Signal spies and
 * persistent indexes show how the model gets from one set of rows to the next, and not just where
 * it ends. The layout tests take a row's rectangles from the delegate and then check points or
 * edges in them. Each test builds its own model, so none leans on another.
 */
#include "RowFixtures.h"

#include "brindlecot/ui/PullRequestListModel.h"
#include "brindlecot/ui/PullRequestListView.h"
#include "brindlecot/ui/PullRequestRowDelegate.h"
#include "brindlecot/ui/RowFonts.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {

/// Rows of lone pull requests numbered as given, in that display order.
QList<PullRequestRow> rowsNumbered(const QList<int>& numbers) {
    QList<PullRequestRow> rows;
    for (const int number : numbers) {
        PullRequestSpec spec;
        spec.number = number;
        // The title follows from the number, "Pull request 1" for 1, and the role checks compare
        // against that text.
        spec.title = QStringLiteral("Pull request %1").arg(number);
        rows.append(makeRow(spec));
    }
    return rows;
}

// Reads the order back from the model's rows. The number is cast to int so that the result
// compares directly with the lists in the test data.
QList<int> numbersIn(const PullRequestListModel& model) {
    QList<int> numbers;
    for (const PullRequestRow& row : model.rows())
        numbers.append(int(row.id().number));
    return numbers;
}

/// Counts the entries it paints.
class CountingDelegate : public PullRequestRowDelegate {
public:
    using PullRequestRowDelegate::PullRequestRowDelegate;
    // Holds row indexes, which start at 0, and not pull request numbers. Being a set, it counts an
    // entry painted twice once; it is mutable because paint() is const.
    mutable QSet<int> painted;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Noted before handing on to the base class, which does the real painting, so the view
        // behaves as it does with the plain delegate.
        painted.insert(index.row());
        PullRequestRowDelegate::paint(painter, option, index);
    }
};

} // namespace

class ListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesKeepTheirIdentity_data();
    void entriesKeepTheirIdentity();
    void rolesDescribeTheRow();
    void keptEntryTakesNewContent();
    void clickAndContextMenuOpen();
    void onlyEntriesInViewArePainted();
    void tooltipsByPart();
    void checksBadgesLineUpAcrossRows();
};

void ListTest::entriesKeepTheirIdentity_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("from empty") << QList<int>{} << QList<int>{1, 2, 3};
    QTest::newRow("to empty") << QList<int>{1, 2, 3} << QList<int>{};
    QTest::newRow("same order") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
    QTest::newRow("reversed") << QList<int>{1, 2, 3, 4} << QList<int>{4, 3, 2, 1};
    QTest::newRow("insert in the middle") << QList<int>{1, 4} << QList<int>{1, 2, 3, 4};
    QTest::newRow("remove scattered") << QList<int>{1, 2, 3, 4, 5} << QList<int>{2, 4};
    // Removal, insertion and moves at once: 2 and 4 go, 6 and 7 are new, and 5, 1 and 3 move to
    // rows 1, 2 and 4.
    QTest::newRow("mixed") << QList<int>{1, 2, 3, 4, 5} << QList<int>{6, 5, 1, 7, 3};
    QTest::newRow("replace all") << QList<int>{1, 2} << QList<int>{3, 4, 5};
}

void ListTest::entriesKeepTheirIdentity() {
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    PullRequestListModel model;
    // Attached while the model is still empty, so it watches both calls of setRows and reports
    // signals that do not fit the model's contents as test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(rowsNumbered(before));
    QCOMPARE(numbersIn(model), before);

    // A persistent index follows its pull request wherever it goes, and dies with it.
    QList<QPersistentModelIndex> kept;
    // Taken in display order, so the index at i belongs to the number at i in "before".
    for (int i = 0; i < model.rowCount(); ++i)
        kept.append(QPersistentModelIndex(model.index(i)));
    // A reset would throw away all persistent indexes, and with them what a view hangs on them,
    // such as the selection. The spy starts after the first filling, so it counts the second
    // alone.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    model.setRows(rowsNumbered(after));
    QCOMPARE(numbersIn(model), after);
    QCOMPARE(resets.count(), 0);
    for (int i = 0; i < kept.size(); ++i) {
        const int number = before.at(i);
        // indexOf gives -1 for a number that is gone, and its index must then be invalid.
        const int place = int(after.indexOf(number));
        if (place < 0) {
            QVERIFY(!kept.at(i).isValid());
            continue;
        }
        QCOMPARE(kept.at(i).row(), place);
        // The row alone could match by chance; the storage key shows that the index still leads to
        // the same pull request.
        QCOMPARE(kept.at(i).data(PullRequestListModel::StorageKeyRole).toString(),
                 QString("github|github.com|acme/app|%1").arg(number));
    }
}

void ListTest::rolesDescribeTheRow() {
    QSet<qint64> visited{2};
    // The model asks this function whether a pull request was visited. The set is captured by
    // reference, so the insertion further down changes the answer.
    PullRequestListModel model(
        [&](const PullRequest& pullRequest) { return visited.contains(pullRequest.id().number); });
    model.setRows(rowsNumbered({1, 2}));
    QCOMPARE(model.index(0).data(Qt::DisplayRole).toString(), QString("Pull request 1"));
    QCOMPARE(model.index(0).data(Qt::AccessibleTextRole).toString(),
             QString("Pull request 1, Open pull request, No reviewers, 0/0 checks"));
    QCOMPARE(model.index(0).data(Qt::AccessibleDescriptionRole).toString(),
             QString("Opens this pull request in your browser"));
    QCOMPARE(model.index(0).data(PullRequestListModel::VisitedRole).toBool(), false);
    QCOMPARE(model.index(1).data(PullRequestListModel::VisitedRole).toBool(), true);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    visited.insert(1);
    // The model cannot notice that the set changed, so it is told, and it must announce exactly
    // one change, for row 0.
    model.visitsChanged(model.rows().at(0).id());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(model.index(0).data(PullRequestListModel::VisitedRole).toBool(), true);
}

void ListTest::keptEntryTakesNewContent() {
    PullRequestListModel model;
    model.setRows(rowsNumbered({1, 2}));
    // Number 2 again with another title: the entry's identity stays while its content differs, so
    // the model has to report changed data and insert nothing.
    PullRequestSpec renamed;
    renamed.number = 2;
    renamed.title = "Renamed";
    QList<PullRequestRow> rows = rowsNumbered({1});
    rows.append(makeRow(renamed));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setRows(rows);
    QCOMPARE(inserted.count(), 0);
    // How many signals carry the change is left open; one is enough.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(model.index(1).data(Qt::DisplayRole).toString(), QString("Renamed"));
}

void ListTest::clickAndContextMenuOpen() {
    PullRequestListModel model;
    model.setRows(rowsNumbered({1, 2, 3}));
    PullRequestListView view;
    view.setListModel(&model);
    view.resize(470, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy opened(&view, &PullRequestListView::openRequested);
    QSignalSpy editor(&view, &PullRequestListView::editorRequested);
    const QRect second = view.visualRect(model.index(1));
    QVERIFY(second.isValid());
    // visualRect is in viewport coordinates, so the click is sent to the viewport and not to the
    // view itself.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.first().first().value<PullRequest>().id().number, 2);

    // Row 2 holds number 3. The spy on openRequested keeps its count from the click, so the menu's
    // first action brings it to 2.
    QMenu* menu = view.createContextMenu(model.index(2));
    QVERIFY(menu != nullptr);
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0)->text(), QString("Open in Browser"));
    QCOMPARE(actions.at(1)->text(), QString("Open in Editor"));
    QVERIFY(!actions.at(0)->icon().isNull());
    QVERIFY(!actions.at(1)->icon().isNull());
    actions.at(0)->trigger();
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened.last().first().value<PullRequest>().id().number, 3);
    actions.at(1)->trigger();
    QCOMPARE(editor.count(), 1);
    QCOMPARE(editor.first().first().value<PullRequest>().id().number, 3);
    // An invalid index, as for a spot below the last entry, gets no menu.
    QVERIFY(view.createContextMenu(QModelIndex()) == nullptr);
    // Deleted last, because the action pointers used above come from this menu.
    delete menu;
}

void ListTest::onlyEntriesInViewArePainted() {
    QList<int> numbers;
    for (int i = 1; i <= 1000; ++i)
        numbers.append(i);
    PullRequestListModel model;
    PullRequestListView view;
    // A view does not take ownership of its item delegate, so the delegate gets the view as its
    // parent to be deleted with it.
    auto* delegate = new CountingDelegate(&view);
    view.setItemDelegate(delegate);
    view.setListModel(&model);
    view.resize(470, 430);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Filled after the window is exposed. Painting then comes through the event loop, which is why
    // the next check waits.
    model.setRows(rowsNumbered(numbers));
    QTRY_VERIFY(!delegate->painted.isEmpty());
    // Forty entries in a height of 430 px would each be under 11 px high, so the bound leaves
    // ample room and still fails if the whole list is painted.
    QVERIFY2(delegate->painted.size() < 40, qPrintable(QString::number(delegate->painted.size())));
    QVERIFY(!delegate->painted.contains(999));

    // Emptied before scrolling, so that what follows counts the entries painted from here on. Row
    // 999 is pull request 1000, the last.
    delegate->painted.clear();
    view.scrollToBottom();
    QTRY_VERIFY(delegate->painted.contains(999));
    QVERIFY(delegate->painted.size() < 40);
    QVERIFY(!delegate->painted.contains(0));
}

void ListTest::tooltipsByPart() {
    PullRequestSpec spec;
    // The conflict mark gets its place in the layout from this value, and its tooltip is asked for
    // below.
    spec.mergeability = PullRequestMergeability::conflicting;
    PullRequestListModel model;
    model.setRows({makeRow(spec)});
    PullRequestRowDelegate delegate;
    const QRect rect(0, 0, 470, 60);
    // The points tested below are centres of these rectangles, so tooltipAt is given the same
    // index and rectangle as this call.
    const auto layout = delegate.layoutFor(model.index(0), rect);
    QVERIFY(layout.has_value());
    const QModelIndex index = model.index(0);
    QCOMPARE(delegate.tooltipAt(index, rect, layout->icon.center()),
             std::optional<QString>("Open pull request"));
    QCOMPARE(delegate.tooltipAt(index, rect, layout->repository.center()),
             std::optional<QString>("acme/app"));
    QCOMPARE(delegate.tooltipAt(index, rect, layout->conflict.center()),
             std::optional<QString>("Merge conflict"));
    QCOMPARE(delegate.tooltipAt(index, rect, layout->reviews.center()),
             std::optional<QString>("Completed/Total Reviewers"));
    QCOMPARE(delegate.tooltipAt(index, rect, layout->checks.center()),
             std::optional<QString>("Checks passed / total checks"));
    // The title has no tooltip, which is an empty optional and not an empty string.
    QCOMPARE(delegate.tooltipAt(index, rect, layout->title.center()), std::nullopt);
}

void ListTest::checksBadgesLineUpAcrossRows() {
    QList<PullRequestRow> rows;
    // Labels of different length: 5/5, 120/120 and a count left at its defaults.
    for (const auto& [number, checks] :
         QList<std::pair<int, ProgressCount>>{{1, {5, 5, 0}}, {2, {120, 120, 0}}, {3, {}}}) {
        PullRequestSpec spec;
        spec.number = number;
        spec.checks = checks;
        rows.append(makeRow(spec));
    }
    PullRequestListModel model;
    model.setRows(rows);
    // The model finds the longest label over all rows, and each row reserves room for it. That is
    // how rows laid out one at a time still line up.
    QCOMPARE(model.widestChecksLabel(), QString("120/120"));
    PullRequestRowDelegate delegate;
    const RowFonts fonts;
    const QRect rect(0, 0, 470, 60);
    const auto first = delegate.layoutFor(model.index(0), rect);
    for (int i = 1; i < rows.size(); ++i) {
        const auto other = delegate.layoutFor(model.index(i), rect);
        QCOMPARE(other->checks, first->checks);
        // With checks badges of equal width, the review badges end at the same x as well.
        QCOMPARE(other->reviews.right(), first->reviews.right());
    }
    // Equal badges could all be too narrow, so the shared width is also held against the measured
    // text.
    QVERIFY(first->checksText.width() >= fonts.badgeTextWidth("120/120"));

    // The long label gone, the badges take their usual width again.
    model.setRows({rows.at(0), rows.at(2)});
    // With 120/120 removed the widest label is worked out afresh, and the badge shrinks back to
    // 48.
    QCOMPARE(model.widestChecksLabel(), QString("5/5"));
    QCOMPARE(delegate.layoutFor(model.index(0), rect)->checks.width(), 48.0);
}

QTEST_MAIN(ListTest)
#include "tst_ui_list.moc"
