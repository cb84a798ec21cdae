/*
 * Checks how a pull request's data becomes the colours, texts and rectangles of a menu row. Most
 * tests change a few fields of a default PullRequestSpec, turn it into a row with makeRow and wrap
 * that in a PullRequestRowPresentation. Where geometry matters, the presentation goes on to
 * PullRequestRowLayout::compute together with RowFonts and an entry rectangle. Widths and line
 * counts depend on the bundled fonts, so initTestCase has to register them before anything is
 * measured. Apart from those fonts, the tests share no state.
 */
#include "RowFixtures.h"

#include "brindlecot/ui/AppFonts.h"
#include "brindlecot/ui/PullRequestRowLayout.h"
#include "brindlecot/ui/PullRequestRowPresentation.h"
#include "brindlecot/ui/RowFonts.h"
#include "brindlecot/ui/Theme.h"

#include <QtTest>

// accessibilityLabel_data stores whole specs in a test column, and QTest::addColumn accepts only
// types known to the meta-type system. The macro has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(PullRequestSpec)

namespace {

// The common baseline, returned by value so that one test's changes cannot reach another. Expected
// texts rely on its defaults: unchanged, it reads as an open pull request titled "Fix the thing"
// with no reviewers and 0/0 checks.
PullRequestSpec spec() {
    return PullRequestSpec();
}

// The neutral colour expected where reviews or checks have no outcome to show. The flag must match
// the dark column of the same table row, or the expectation comes from the other appearance.
QColor secondary(bool dark) {
    return Theme::secondaryLabel(dark);
}

} // namespace

// Qt Test finds the private slots by name. initTestCase runs once before the others, and a slot
// ending in _data fills the table for the slot with the same name minus that ending, so both
// halves of a pair must be renamed together.
class RowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stateColourAndDescription_data();
    void stateColourAndDescription();
    void reviewColour_data();
    void reviewColour();
    void checkColour_data();
    void checkColour();
    void iconAndArrowFollowTheStack_data();
    void iconAndArrowFollowTheStack();
    void accessibilityLabel_data();
    void accessibilityLabel();
    void visitedRowDimsOnlyTheTitle();
    void badgesLineUpWhateverTheConflict();
    void layoutKeepsBadgesAndWrapsTitle();
    void warningAddsALine();
    void checksLabelIsNeverCut_data();
    void checksLabelIsNeverCut();
    void titleLinesAgreeWithShaping_data();
    void titleLinesAgreeWithShaping();
};

void RowTest::initTestCase() {
    // The rows are measured in the fonts the application draws them with.
    AppFonts::registerBundledFonts();
    // A failure here stops Qt Test from running the test functions at all. An incomplete set of
    // fonts is thus reported as such, and not as a series of puzzling width mismatches.
    QCOMPARE(AppFonts::registeredFileCount(), 3);
}

void RowTest::stateColourAndDescription_data() {
    QTest::addColumn<PullRequestState>("state");
    QTest::addColumn<bool>("draft");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("description");
    QTest::newRow("open") << PullRequestState::open << false << Theme::green()
                          << "Open pull request";
    QTest::newRow("closed") << PullRequestState::closed << false << Theme::red()
                            << "Closed pull request";
    QTest::newRow("merged") << PullRequestState::merged << false << Theme::purple()
                            << "Merged pull request";
    // Draft outranks the state: open and closed drafts both expect grey and the draft text, where
    // the same states without the flag give green and red.
    QTest::newRow("draft open") << PullRequestState::open << true << Theme::grey()
                                << "Draft pull request";
    QTest::newRow("draft closed") << PullRequestState::closed << true << Theme::grey()
                                  << "Draft pull request";
}

void RowTest::stateColourAndDescription() {
    QFETCH(PullRequestState, state);
    QFETCH(bool, draft);
    QFETCH(QColor, colour);
    QFETCH(QString, description);
    PullRequestSpec s = spec();
    s.state = state;
    s.isDraft = draft;
    const PullRequestRow row = makeRow(s);
    // The two flags are visited and dark, in that order. Both are plain bools, so swapping them
    // compiles without complaint and tests the wrong thing.
    const PullRequestRowPresentation presentation(row, false, false);
    QCOMPARE(presentation.stateColor(), colour);
    QCOMPARE(presentation.stateDescription(), description);
}

void RowTest::reviewColour_data() {
    QTest::addColumn<ReviewState>("review");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("colour");
    // No reviews and pending reviews share the neutral colour; one is tried in the light
    // appearance and the other in the dark, so the flag has to reach the theme.
    QTest::newRow("none") << ReviewState::none << false << secondary(false);
    QTest::newRow("pending") << ReviewState::pending << true << secondary(true);
    QTest::newRow("approved") << ReviewState::approved << false << Theme::green();
    // Commented reviews use a different shade in each appearance. The values are written out as
    // numbers, and checkColour_data expects the same two for running checks, so a change of shade
    // touches both tables.
    QTest::newRow("commented light") << ReviewState::commented << false << QColor(154, 103, 0);
    QTest::newRow("commented dark") << ReviewState::commented << true << QColor(210, 153, 34);
    QTest::newRow("changes requested") << ReviewState::changesRequested << false << Theme::red();
}

void RowTest::reviewColour() {
    QFETCH(ReviewState, review);
    QFETCH(bool, dark);
    QFETCH(QColor, colour);
    PullRequestSpec s = spec();
    s.reviewState = review;
    const PullRequestRow row = makeRow(s);
    QCOMPARE(PullRequestRowPresentation(row, false, dark).reviewColor(), colour);
}

void RowTest::checkColour_data() {
    QTest::addColumn<ProgressCount>("checks");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("label");
    // The first two numbers form the label and the third counts failures. Equal numbers alone do
    // not make a row green: {0, 0, 0} stays neutral, while {3, 3, 0} counts as passed.
    QTest::newRow("no checks") << ProgressCount{0, 0, 0} << false << secondary(false) << "0/0";
    QTest::newRow("failure among passes")
        << ProgressCount{4, 5, 1} << false << Theme::red() << "4/5";
    // A failure is looked at before completion, so 5/5 with one failure is red although nothing is
    // left to run.
    QTest::newRow("failure with all complete")
        << ProgressCount{5, 5, 1} << false << Theme::red() << "5/5";
    QTest::newRow("all passed") << ProgressCount{3, 3, 0} << false << Theme::green() << "3/3";
    // Neither failed nor complete: one of three done gives the running colour, which depends on
    // the appearance.
    QTest::newRow("running light")
        << ProgressCount{1, 3, 0} << false << QColor(154, 103, 0) << "1/3";
    QTest::newRow("running dark") << ProgressCount{1, 3, 0} << true << QColor(210, 153, 34)
                                  << "1/3";
}

void RowTest::checkColour() {
    QFETCH(ProgressCount, checks);
    QFETCH(bool, dark);
    QFETCH(QColor, colour);
    QFETCH(QString, label);
    PullRequestSpec s = spec();
    s.checks = checks;
    const PullRequestRow row = makeRow(s);
    const PullRequestRowPresentation presentation(row, false, dark);
    QCOMPARE(presentation.checkColor(), colour);
    QCOMPARE(presentation.checksText(), label);
    QCOMPARE(PullRequestRowPresentation::checksTooltip(), QString("Checks passed / total checks"));
}

void RowTest::iconAndArrowFollowTheStack_data() {
    QTest::addColumn<int>("chainLength");
    QTest::addColumn<int>("rowIndex");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<int>("arrowWidth");
    QTest::newRow("lone") << 1 << 0 << "git-pull-request"
                          << "Open pull request" << 0;
    // Icon and arrow follow different rules. The icon depends on belonging to a stack, so the root
    // already has the stack icon, while the arrow depends on depth, which is 0 for the root.
    QTest::newRow("root of a stack") << 2 << 0 << "stack"
                                     << "Stacked open pull request" << 0;
    // The arrow column grows by 11 points for each level: 11, 22, 33.
    QTest::newRow("depth 1") << 2 << 1 << "stack"
                             << "Stacked open pull request" << 11;
    QTest::newRow("depth 2") << 3 << 2 << "stack"
                             << "Stacked open pull request" << 22;
    QTest::newRow("depth 3") << 4 << 3 << "stack"
                             << "Stacked open pull request" << 33;
    // The indent stops growing at three levels. Depth 5 would need 55 points but gets 33, which
    // keeps deep stacks from pushing the title out of the row.
    QTest::newRow("depth 5 is capped") << 6 << 5 << "stack"
                                       << "Stacked open pull request" << 33;
}

void RowTest::iconAndArrowFollowTheStack() {
    QFETCH(int, chainLength);
    QFETCH(int, rowIndex);
    QFETCH(QString, icon);
    QFETCH(QString, tooltip);
    QFETCH(int, arrowWidth);
    const QList<PullRequestRow> rows = makeChain(chainLength);
    // Checked before rows.at(rowIndex), which must not be given an index past the end. The depth
    // check below then confirms that the chain is ordered from its root, so index and depth are
    // the same number.
    QCOMPARE(rows.size(), chainLength);
    const PullRequestRow& row = rows.at(rowIndex);
    QCOMPARE(row.depth(), rowIndex);
    const PullRequestRowPresentation presentation(row, false, false);
    QCOMPARE(presentation.iconName(), icon);
    QCOMPARE(presentation.iconTooltip(), tooltip);
    QCOMPARE(presentation.arrowColumnWidth(), arrowWidth);

    const RowFonts fonts;
    // With a 470 point entry and 10 points of padding on either side, the content runs from x = 10
    // to x = 460.
    const PullRequestRowLayout layout =
        PullRequestRowLayout::compute(presentation, fonts, QRectF(0, 0, 470, 80));
    QCOMPARE(layout.arrow.isEmpty(), arrowWidth == 0);
    if (arrowWidth > 0) {
        // The symbol sits at the column's trailing edge; the icon follows after 7 points.
        QCOMPARE(layout.arrow.right(), 10.0 + arrowWidth);
        // At depth 2 the column is 22 wide, so the arrow ends at 32 and the icon starts at 39.
        QCOMPARE(layout.icon.left(), 10.0 + arrowWidth + 7);
    } else {
        // Without an arrow the 7 point gap disappears as well, and the icon starts right at the
        // padding.
        QCOMPARE(layout.icon.left(), 10.0);
    }
    QCOMPARE(layout.icon.size(), QSizeF(16, 16));
}

void RowTest::accessibilityLabel_data() {
    QTest::addColumn<PullRequestSpec>("input");
    QTest::addColumn<QString>("label");

    // The label is built in a fixed order: title, state, merge conflict if there is one, reviews,
    // checks. The expected strings cover the punctuation too, since a screen reader speaks the
    // text as one sentence.
    PullRequestSpec plain = spec();
    plain.checks = {2, 3, 0};
    QTest::newRow("no reviewers") << plain
                                  << "Fix the thing, Open pull request, No reviewers, 2/3 checks";

    // Copied from plain, so it keeps the 2/3 checks. The conflict phrase is inserted between state
    // and reviews, and the other phrases keep their order.
    PullRequestSpec conflict = plain;
    conflict.mergeability = PullRequestMergeability::conflicting;
    conflict.reviewState = ReviewState::changesRequested;
    QTest::newRow("conflict and changes")
        << conflict
        << "Fix the thing, Open pull request, merge conflict, Changes requested, 2/3 checks";

    PullRequestSpec draft = spec();
    // As with the colour, the draft text takes the place of the state text; it is not added to it.
    draft.isDraft = true;
    draft.reviewState = ReviewState::pending;
    QTest::newRow("draft pending")
        << draft << "Fix the thing, Draft pull request, Reviews pending, 0/0 checks";

    PullRequestSpec approved = spec();
    approved.state = PullRequestState::merged;
    approved.reviewState = ReviewState::approved;
    // Unknown mergeability must stay silent: only a definite conflict adds a phrase to the label.
    approved.mergeability = PullRequestMergeability::unknown;
    QTest::newRow("merged approved")
        << approved << "Fix the thing, Merged pull request, All reviews approved, 0/0 checks";

    PullRequestSpec commented = spec();
    commented.reviewState = ReviewState::commented;
    QTest::newRow("commented") << commented
                               << "Fix the thing, Open pull request, Reviews commented, 0/0 checks";
}

void RowTest::accessibilityLabel() {
    QFETCH(PullRequestSpec, input);
    QFETCH(QString, label);
    const PullRequestRow row = makeRow(input);
    QCOMPARE(PullRequestRowPresentation(row, false, false).accessibilityLabel(), label);
    QCOMPARE(PullRequestRowPresentation::accessibilityHint(),
             QString("Opens this pull request in your browser"));
}

// Both presentations use the same row and differ only in the visited flag, so any difference
// between them comes from that flag.
void RowTest::visitedRowDimsOnlyTheTitle() {
    const PullRequestRow row = makeRow(spec());
    const PullRequestRowPresentation fresh(row, false, false);
    const PullRequestRowPresentation visited(row, true, false);
    QCOMPARE(fresh.titleColor(), Theme::primaryLabel(false));
    QCOMPARE(visited.titleColor(), Theme::secondaryLabel(false));
    // Compared with the fresh presentation and not with fixed colours, so the test holds whatever
    // the default spec's colours are.
    QCOMPARE(visited.stateColor(), fresh.stateColor());
    QCOMPARE(visited.reviewColor(), fresh.reviewColor());
    QCOMPARE(visited.checkColor(), fresh.checkColor());
}

// Space for the conflict mark is reserved whether or not it is drawn. Otherwise the badges would
// stand at different places from row to row and no longer form columns.
void RowTest::badgesLineUpWhateverTheConflict() {
    const RowFonts fonts;
    QList<QRectF> reviews;
    QList<QRectF> checks;
    QList<QRectF> conflicts;
    for (const auto mergeability :
         {PullRequestMergeability::conflicting, PullRequestMergeability::mergeable,
          PullRequestMergeability::unknown}) {
        PullRequestSpec s = spec();
        s.mergeability = mergeability;
        const PullRequestRow row = makeRow(s);
        const PullRequestRowPresentation presentation(row, false, false);
        QCOMPARE(presentation.showsConflict(),
                 mergeability == PullRequestMergeability::conflicting);
        const auto layout =
            PullRequestRowLayout::compute(presentation, fonts, QRectF(0, 0, 470, 80));
        reviews.append(layout.reviews);
        checks.append(layout.checks);
        conflicts.append(layout.conflict);
        // The frame keeps its full size even for the two cases that show no mark.
        QCOMPARE(layout.conflict.size(), QSizeF(13, 13));
        const QPointF onConflict = layout.conflict.center();
        // Since the frame exists in each case, partAt learns from its second argument whether the
        // mark is visible. Comparing two bools demands a hit when it is shown and forbids one when
        // it is hidden, so an invisible mark gets no tooltip.
        QCOMPARE(layout.partAt(onConflict, presentation.showsConflict()) ==
                     PullRequestRowLayout::Part::conflict,
                 presentation.showsConflict());
    }
    // The indexes follow the loop's list: 0 is conflicting, 1 mergeable, 2 unknown.
    QCOMPARE(reviews.at(0), reviews.at(1));
    QCOMPARE(reviews.at(1), reviews.at(2));
    QCOMPARE(checks.at(0), checks.at(2));
    QCOMPARE(conflicts.at(0), conflicts.at(1));
}

// Title and repository are both too long on purpose, so the layout has to decide which parts give
// way. The title may wrap to two lines, the repository is shortened, and the badges keep their
// widths.
void RowTest::layoutKeepsBadgesAndWrapsTitle() {
    const RowFonts fonts;
    PullRequestSpec s = spec();
    s.title =
        QString("A very long title that cannot possibly fit on one line of a narrow menu window, "
                "so it wraps, and then it is cut after its second line for good measure");
    s.repository = "a-very-long-organisation-name/with-an-even-longer-repository-name";
    // One review completed of three, with two required, gives "1/2/3": the required number goes
    // between completed and total.
    s.reviews = {1, 3, 0};
    s.required = 2;
    const PullRequestRow row = makeRow(s);
    const PullRequestRowPresentation presentation(row, false, false);
    QCOMPARE(presentation.reviewsText(), QString("1/2/3"));
    QCOMPARE(presentation.reviewsTooltip(), QString("Completed/Required/Total Reviewers"));
    const QRectF entry(0, 0, 470, 200);
    const auto layout = PullRequestRowLayout::compute(presentation, fonts, entry);

    QCOMPARE(layout.titleLines, 2);
    // Checks: 48 wide at the trailing padding; reviews keep their natural width.
    QCOMPARE(layout.checks.right(), 460.0);
    // The frame is 16 points wider than its text area, 48 against 32. Its left edge is therefore
    // at 460 - 48 = 412, and the reviews end 10 points before that, at 402.
    QCOMPARE(layout.checks.width(), 48.0);
    QCOMPARE(layout.checksText.width(), 32.0);
    QCOMPARE(layout.reviewsText.width(), fonts.badgeTextWidth("1/2/3"));
    QCOMPARE(layout.reviews.right() + 10, layout.checks.left());
    QCOMPARE(layout.conflict.right() + 10, layout.reviews.left());
    // The repository gives way: elided, never running into the badges.
    QVERIFY(layout.repositoryText.size() < s.repository.size());
    // At least 11 points stay free between the author and the conflict mark. The 0.01 absorbs
    // floating-point rounding in the summed widths.
    QVERIFY(layout.author.right() + 7 + 4 <= layout.conflict.left() + 0.01);
    // Tooltips by part.
    QCOMPARE(layout.partAt(layout.repository.center(), false),
             PullRequestRowLayout::Part::repository);
    QCOMPARE(layout.partAt(layout.icon.center(), false), PullRequestRowLayout::Part::icon);
    QCOMPARE(layout.partAt(layout.reviews.center(), false), PullRequestRowLayout::Part::reviews);
    QCOMPARE(layout.partAt(layout.checks.center(), false), PullRequestRowLayout::Part::checks);
    // The title has no tooltip of its own, so a point on it belongs to no part.
    QCOMPARE(layout.partAt(layout.title.center(), false), PullRequestRowLayout::Part::none);

    // The spec is reused for a second row with a short title. The first presentation must go on
    // describing the long one, because the heights of both are compared at the end.
    s.title = "Short";
    const PullRequestRow shortRow = makeRow(s);
    const PullRequestRowPresentation shortPresentation(shortRow, false, false);
    const auto shortLayout = PullRequestRowLayout::compute(shortPresentation, fonts, entry);
    QCOMPARE(shortLayout.titleLines, 1);
    QVERIFY(PullRequestRowLayout::height(shortPresentation, fonts, 470) <
            PullRequestRowLayout::height(presentation, fonts, 470));
}

// The warning has to appear below the detail line, and height() has to grow by just the room that
// compute() uses for it; if the two disagreed, the line would be cut off or leave a gap.
void RowTest::warningAddsALine() {
    const RowFonts fonts;
    // Two pull requests with the same head make the third, based on it, ambiguous.
    PullRequestSpec a = spec();
    a.number = 1;
    a.head = "shared";
    PullRequestSpec b = spec();
    b.number = 2;
    b.head = "shared";
    PullRequestSpec c = spec();
    c.number = 3;
    c.base = "shared";
    // The three go through StackBuilder together because the ambiguity lies between them: a single
    // row built by makeRow has no other heads to match its base against.
    const QList<PullRequestRow> rows =
        StackBuilder::rows({makePullRequest(a), makePullRequest(b), makePullRequest(c)});
    // Both point into rows, which must therefore stay alive and unchanged until the end. The loop
    // assumes nothing about the order of the rows, and any row without a warning serves as the
    // plain one.
    const PullRequestRow* warned = nullptr;
    const PullRequestRow* plain = nullptr;
    for (const PullRequestRow& row : rows) {
        if (row.warning())
            warned = &row;
        else
            plain = &row;
    }
    // Guards the dereferences below: it fails if no row was warned, and also if all of them were.
    QVERIFY(warned != nullptr && plain != nullptr);
    QCOMPARE(*warned->warning(), QString("Ambiguous base branch"));
    const PullRequestRowPresentation withWarning(*warned, false, false);
    const PullRequestRowPresentation without(*plain, false, false);
    const auto layout = PullRequestRowLayout::compute(withWarning, fonts, QRectF(0, 0, 470, 100));
    QVERIFY(!layout.warning.isEmpty());
    QCOMPARE(layout.warning.top(), layout.detail.bottom() + 5);
    QVERIFY(
        PullRequestRowLayout::compute(without, fonts, QRectF(0, 0, 470, 100)).warning.isEmpty());
    // The extra height is the 5 point gap plus the font's line height rounded up to a whole point.
    // A line height of 13.2, for instance, would add 5 + 14 = 19.
    QCOMPARE(PullRequestRowLayout::height(withWarning, fonts, 470),
             PullRequestRowLayout::height(without, fonts, 470) + 5 +
                 std::ceil(fonts.warningMetrics.height()));
}

// The summed column says whether titleAdvanceSum is expected to give a value. It is for printable
// ASCII titles and not for those with other characters, the tab included; these have to be
// measured by shaping.
void RowTest::titleLinesAgreeWithShaping_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("summed");
    QTest::newRow("plain words") << "Add support for Wayland tray icons" << true;
    // Kerning and ligatures are where a sum of single advances can drift from the shaped width.
    // These titles are still expected to be summed, so the line count must come out right in spite
    // of the drift.
    QTest::newRow("kerned pairs")
        << "Treat \"To\" and \"Vo\" pairs, AV, LT, TY, Yo, We, Wa, P., F., y." << true;
    QTest::newRow("ligature candidates")
        << "Refine the ffi file finder: office, affiliate, fjord, waffle" << true;
    QTest::newRow("digits and dots") << "Bump lodash from 4.17.20 to 4.17.21" << true;
    QTest::newRow("code") << "Use std::optional<T> instead of T* for `out` params" << true;
    QTest::newRow("arrows") << "[WIP] Refactor the wrapper -> new API => done <- old" << true;
    QTest::newRow("capitals") << "WAVE/AVI HANDLING: TRY YOUR LUCK, VATTA" << true;
    QTest::newRow("japanese") << "Update Japanese translations 日本語" << false;
    QTest::newRow("emoji") << "Add 🎉 emoji support" << false;
    QTest::newRow("typographic quotes") << "Make “quoted” text — dash…" << false;
    QTest::newRow("accents") << "Café naïve façade" << false;
    QTest::newRow("tab") << "Tab\tseparated" << false;
}

void RowTest::titleLinesAgreeWithShaping() {
    QFETCH(QString, title);
    QFETCH(bool, summed);
    const RowFonts fonts;
    QCOMPARE(fonts.titleAdvanceSum(title).has_value(), summed);
    // The reference the line counts are judged by: the width of the whole string as Qt measures
    // it, kerning included.
    const qreal shaped = fonts.titleMetrics.horizontalAdvance(title);
    // Far from the shaped width and right at it, on both sides: the quick sum must never decide
    // otherwise than shaping would.
    for (const qreal width : {shaped * 0.5, shaped * 0.95, shaped - 0.25, shaped, shaped + 0.25,
                              shaped * 1.03, shaped * 1.5}) {
        // A title as wide as the space still fits on one line. If it shapes to 200 points, a width
        // of 199.75 gives 2 lines, while 200 and 200.25 give 1. Two is also the upper limit, so
        // half the width still expects 2.
        QCOMPARE(PullRequestRowLayout::titleLineCount(title, fonts, width),
                 shaped <= width ? 1 : 2);
    }
}

void RowTest::checksLabelIsNeverCut_data() {
    QTest::addColumn<qint64>("completed");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("widest");
    QTest::newRow("two digits") << qint64(12) << qint64(12) << QString();
    QTest::newRow("three digits") << qint64(120) << qint64(120) << QString();
    QTest::newRow("three and four digits") << qint64(999) << qint64(1000) << QString();
    QTest::newRow("four digits") << qint64(1000) << qint64(1000) << QString();
    // The badge is sized for the list's widest label, not just its own: "5/5" here gets the room
    // that "120/120" needs, so that the badges of one list share a width.
    QTest::newRow("short, in a list with a long one") << qint64(5) << qint64(5) << "120/120";
    // The reverse case: the row's own label is wider than the one passed in, and it must still
    // fit.
    QTest::newRow("long, in a list of short ones") << qint64(120) << qint64(120) << "1/1";
}

// The checks badge may outgrow its usual 48 points. The growth goes to the left, since the right
// edge is fixed at the padding, and the text before the badges makes up for it.
void RowTest::checksLabelIsNeverCut() {
    QFETCH(qint64, completed);
    QFETCH(qint64, total);
    QFETCH(QString, widest);
    const RowFonts fonts;
    PullRequestSpec s = spec();
    // A visible conflict and a long repository name leave no spare room on the line, so a wider
    // badge must really take space from something.
    s.mergeability = PullRequestMergeability::conflicting;
    s.repository = "a-long-organisation-name/with-a-long-repository-name";
    s.checks = {completed, total, 0};
    const PullRequestRow row = makeRow(s);
    const PullRequestRowPresentation presentation(row, false, false);
    const QString label = presentation.checksText();
    QCOMPARE(label, QString::number(completed) + "/" + QString::number(total));
    // Seven characters and more pass the usual 32 points, or the case shows nothing.
    for (const QString& text : {label, widest}) {
        // Shorter labels are skipped: "12/12" has five characters and may fit the usual width,
        // while "120/120" has seven and must not.
        if (text.size() >= 7)
            QVERIFY2(fonts.badgeTextWidth(text) > 32, qPrintable(text + " fits 32 points"));
    }
    const QRectF entry(0, 0, 470, 80);
    const auto layout = PullRequestRowLayout::compute(presentation, fonts, entry, widest);

    // The label's frame (which clips it) holds the whole label, and the list's widest one.
    QVERIFY(layout.checksText.width() >= fonts.badgeTextWidth(label));
    QVERIFY(layout.checksText.width() >= fonts.badgeTextWidth(widest));
    QVERIFY(layout.checksText.width() >= 32);
    QVERIFY(layout.checks.contains(layout.checksText));
    // The minimum still applies when both labels are short: 32 points of text in a 48 point badge,
    // as in the other layout test.
    if (fonts.badgeTextWidth(label) <= 32 && fonts.badgeTextWidth(widest) <= 32)
        QCOMPARE(layout.checks.width(), 48.0);

    // The other parts keep their places: the checks at the trailing padding, the reviews and
    // conflict 10 points before, the text before them, the title and icon where they were.
    QCOMPARE(layout.checks.right(), 460.0);
    QCOMPARE(layout.reviews.right() + 10, layout.checks.left());
    QCOMPARE(layout.conflict.right() + 10, layout.reviews.left());
    QVERIFY(layout.author.right() + 7 + 4 <= layout.conflict.left() + 0.01);
    // The repository may shrink to make room, but it must not vanish altogether.
    QVERIFY(layout.repository.width() > 0);
    // The same row without checks and without a widest label serves as the reference. Icon, title
    // and detail frames have to match it, so a long label moves things only within the detail
    // line.
    s.checks = {};
    const PullRequestRow plain = makeRow(s);
    const auto plainLayout = PullRequestRowLayout::compute(
        PullRequestRowPresentation(plain, false, false), fonts, entry);
    QCOMPARE(layout.icon, plainLayout.icon);
    QCOMPARE(layout.title, plainLayout.title);
    QCOMPARE(layout.detail, plainLayout.detail);
}

// Supplies main() with the application object that Qt needs before fonts can be registered and
// measured.
QTEST_MAIN(RowTest)
#include "tst_ui_row.moc"
