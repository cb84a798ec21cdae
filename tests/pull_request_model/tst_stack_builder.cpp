/*
 * Checks how StackBuilder::rows() turns a flat list of pull requests into rows that put a parent
 * ahead of its children, each row with a depth, a children flag and an optional warning. stacked()
 * builds records that link to each other purely by branch name, and describe() flattens the
 * resulting rows into short strings, so order, depth, flag and warning are compared in one step.
 * The table-driven test covers links, ambiguity, cycles and sorting, and feeds each input forwards
 * and backwards. The remaining tests cover forks, duplicate identities, long chains and the
 * invariants of a large mixed input.
 */
#include "PullRequestFixture.h"

#include "pull_request_model/StackBuilder.h"

#include <QTest>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace {

/// A pull request in repository o/r (unless `repository` says otherwise) whose head is
/// `head` and whose base is `base`; the number doubles as its name in the expectations.
PullRequest stacked(qint64 number, const QString& head, const QString& base,
                    QDateTime updatedAt = at(10, 0), const QString& repository = u"o/r"_s) {
    // Head and base are put in the pull request's own repository, so stacked(2, b, a) sits on
    // stacked(1, a, main) because the base text equals the other's head text. A case where head or
    // base lives elsewhere has to call makePullRequest() directly.
    return makePullRequest({.repository = repository,
                            .number = number,
                            .updatedAt = updatedAt,
                            .head = {repository, head},
                            .base = {repository, base}});
}

/// "#<number> d<depth>", then " +" when it has children and " !<warning>" when it has one.
QStringList describe(const QList<PullRequestRow>& rows) {
    QStringList lines;
    for (const PullRequestRow& row : rows) {
        QString line = u"#%1 d%2"_s.arg(row.pullRequest().id().number).arg(row.depth());
        if (row.hasChildren())
            line += u" +"_s;
        // The warning goes after the children mark, so a row with both reads "#1 d0 + !Cyclic
        // branch dependency". Expected strings have to keep that order.
        if (row.warning())
            line += u" !"_s + *row.warning();
        // The output shows only the number, so this ties the row's identity to its pull request's
        // in full. It runs only in builds where Q_ASSERT is active.
        Q_ASSERT(row.id() == row.pullRequest().id());
        lines.append(line);
    }
    return lines;
}

// These texts are compared literally with the warnings the rows carry, so both sides have to
// change together.
const QString ambiguous = u"Ambiguous base branch"_s;
const QString cyclic = u"Cyclic branch dependency"_s;

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// partner. The object has no fields, so no test can depend on what another left behind.
class TestStackBuilder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rows_data() {
        QTest::addColumn<QList<PullRequest>>("input");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("empty") << QList<PullRequest>() << QStringList();
        QTest::newRow("lone") << QList{stacked(1, u"a"_s, u"main"_s)} << QStringList{u"#1 d0"_s};
        // The input order 3, 1, 2 matches neither the expected order nor its reverse, so the chain
        // has to come from the branch names.
        QTest::newRow("chain") << QList{stacked(3, u"c"_s, u"b"_s), stacked(1, u"a"_s, u"main"_s),
                                        stacked(2, u"b"_s, u"a"_s)}
                               << QStringList{u"#1 d0 +"_s, u"#2 d1 +"_s, u"#3 d2"_s};
        // Siblings run from the newest update to the oldest: #2 at(10, 3), #3 at(10, 2), #4 at(10,
        // 1). #5 belongs to #2 and comes straight after it, before the next sibling, because a
        // whole subtree is listed before moving on.
        QTest::newRow("fan-out, children in order")
            << QList{stacked(4, u"d"_s, u"a"_s, at(10, 1)), stacked(1, u"a"_s, u"main"_s),
                     stacked(2, u"b"_s, u"a"_s, at(10, 3)), stacked(3, u"c"_s, u"a"_s, at(10, 2)),
                     stacked(5, u"e"_s, u"b"_s)}
            << QStringList{u"#1 d0 +"_s, u"#2 d1 +"_s, u"#5 d2"_s, u"#3 d1"_s, u"#4 d1"_s};
        // Two heads are named "h", so #3 gets no parent: it stays at depth 0 with the warning, and
        // neither candidate is marked as having children.
        QTest::newRow("ambiguous base")
            << QList{stacked(1, u"h"_s, u"main"_s), stacked(2, u"h"_s, u"main"_s),
                     stacked(3, u"x"_s, u"h"_s)}
            << QStringList{u"#1 d0"_s, u"#2 d0"_s, u"#3 d0 !"_s + ambiguous};
        // A pull request is not a candidate for its own parent. #1 still has #2 and #3 to choose
        // from, which is ambiguous; with one other head, as in the next row, the choice is clear.
        QTest::newRow("ambiguous among three heads, one of them itself")
            << QList{stacked(1, u"h"_s, u"h"_s), stacked(2, u"h"_s, u"main"_s),
                     stacked(3, u"h"_s, u"main"_s)}
            << QStringList{u"#1 d0 !"_s + ambiguous, u"#2 d0"_s, u"#3 d0"_s};
        QTest::newRow("two heads, one of them itself: stacked on the other")
            << QList{stacked(1, u"h"_s, u"main"_s), stacked(2, u"h"_s, u"h"_s)}
            << QStringList{u"#1 d0 +"_s, u"#2 d1"_s};
        // Leaving itself out gives #1 no candidate at all, which makes it a plain root without a
        // warning.
        QTest::newRow("own head as base is no link")
            << QList{stacked(1, u"h"_s, u"h"_s)} << QStringList{u"#1 d0"_s};
        // Both links inside the cycle are dropped, so #1 and #2 become roots with a warning. #3
        // only hangs off the cycle: it keeps its link and has no warning, and it is the reason #1
        // has children while #2 has none.
        QTest::newRow("cycle of two with a tail")
            << QList{stacked(1, u"a"_s, u"b"_s), stacked(2, u"b"_s, u"a"_s),
                     stacked(3, u"c"_s, u"a"_s)}
            << QStringList{u"#1 d0 + !"_s + cyclic, u"#3 d1"_s, u"#2 d0 !"_s + cyclic};
        // Only the members of the cycle (#1, #2, #3) are flattened. The tail keeps its depth
        // counted from the member it hangs on: #3 at 0, #4 at 1, #5 at 2.
        QTest::newRow("cycle of three with a longer tail")
            << QList{stacked(5, u"e"_s, u"d"_s), stacked(4, u"d"_s, u"c"_s),
                     stacked(1, u"a"_s, u"c"_s), stacked(2, u"b"_s, u"a"_s),
                     stacked(3, u"c"_s, u"b"_s)}
            << QStringList{u"#1 d0 !"_s + cyclic, u"#2 d0 !"_s + cyclic, u"#3 d0 + !"_s + cyclic,
                           u"#4 d1 +"_s, u"#5 d2"_s};
        // Heads #1 and #3 are both "a", so the link from #2 to "a" is dropped as ambiguous before
        // it can close a cycle with #1. What is left is #1 stacked on #2, and no row is called
        // cyclic.
        QTest::newRow("an ambiguous link breaks what would be a cycle")
            << QList{stacked(1, u"a"_s, u"b"_s), stacked(2, u"b"_s, u"a"_s),
                     stacked(3, u"a"_s, u"main"_s), stacked(4, u"x"_s, u"a"_s)}
            << QStringList{u"#2 d0 + !"_s + ambiguous, u"#1 d1"_s, u"#3 d0"_s,
                           u"#4 d0 !"_s + ambiguous};
        // No record has the head "a", so #2 is an ordinary root; a base that matches nothing
        // brings no warning.
        QTest::newRow("parent filtered out")
            << QList{stacked(2, u"b"_s, u"a"_s), stacked(3, u"c"_s, u"b"_s)}
            << QStringList{u"#2 d0 +"_s, u"#3 d1"_s};
        QTest::newRow("same branch name in another repository does not stack")
            << QList{stacked(1, u"main"_s, u"trunk"_s, at(10, 0), u"x/one"_s),
                     stacked(2, u"feature"_s, u"main"_s, at(10, 0), u"y/two"_s)}
            << QStringList{u"#1 d0"_s, u"#2 d0"_s};
        // None of these are linked, so only the sorting of roots shows. The expected order is not
        // simply that of the numbers, forwards or backwards: #6, with its own time of at(11, 0),
        // comes ahead of #7, and the merged and closed ones come last.
        QTest::newRow("roots ordered independently of input")
            << QList{makePullRequest({.number = 1, .state = PullRequestState::closed}),
                     makePullRequest({.number = 2, .state = PullRequestState::merged}),
                     makePullRequest({.number = 3, .checks = {0, 2, 1}}),
                     makePullRequest({.number = 4, .reviewState = ReviewState::approved}),
                     makePullRequest({.number = 5, .reviewState = ReviewState::commented}),
                     makePullRequest({.number = 6, .updatedAt = at(11, 0)}),
                     makePullRequest({.number = 7})}
            << QStringList{u"#6 d0"_s, u"#7 d0"_s, u"#5 d0"_s, u"#4 d0"_s,
                           u"#3 d0"_s, u"#2 d0"_s, u"#1 d0"_s};
    }
    void rows() {
        QFETCH(QList<PullRequest>, input);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(StackBuilder::rows(input)), expected);
        // Only duplicates may depend on input order; none of these rows do.
        QList<PullRequest> reversed(input.rbegin(), input.rend());
        QCOMPARE(describe(StackBuilder::rows(reversed)), expected);
    }

    void forkBranchStacksOnlyOnItsOwnRepository() {
        // A fork's branch "feature" and the upstream's "feature": the child names the fork.
        const PullRequest upstream = makePullRequest(
            {.repository = u"o/r"_s, .number = 1, .head = {u"o/r"_s, u"feature"_s}});
        const PullRequest fork = makePullRequest(
            {.repository = u"o/r"_s, .number = 2, .head = {u"me/r"_s, u"feature"_s}});
        // The base names me/r as its repository, which matches the head of #2 and not that of #1,
        // although both branches are called "feature".
        const PullRequest child = makePullRequest({.repository = u"o/r"_s,
                                                   .number = 3,
                                                   .head = {u"me/r"_s, u"next"_s},
                                                   .base = {u"me/r"_s, u"feature"_s}});
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(describe(StackBuilder::rows({upstream, fork, child})),
                 (QStringList{u"#1 d0"_s, u"#2 d0 +"_s, u"#3 d1"_s}));
    }

    void duplicatesKeepTheLatestUpdate_data() {
        QTest::addColumn<QList<PullRequest>>("input");
        QTest::addColumn<QString>("title");
        // Number and repository stay at the fixture's defaults, so all versions share one identity
        // and differ only in title and time.
        const auto version = [](const QString& title, QDateTime updatedAt) {
            return makePullRequest({.title = title, .updatedAt = updatedAt});
        };
        QTest::newRow("later second")
            << QList{version(u"old"_s, at(10, 0)), version(u"new"_s, at(10, 5))} << u"new"_s;
        QTest::newRow("later first")
            << QList{version(u"new"_s, at(10, 5)), version(u"old"_s, at(10, 0))} << u"new"_s;
        QTest::newRow("equal: first wins")
            << QList{version(u"first"_s, at(10, 0)), version(u"second"_s, at(10, 0))} << u"first"_s;
        // b and c share the latest time, at(10, 9). The earlier one in the input wins the tie, and
        // the older d after them changes nothing.
        QTest::newRow("three, latest in the middle")
            << QList{version(u"a"_s, at(10, 0)), version(u"b"_s, at(10, 9)),
                     version(u"c"_s, at(10, 9)), version(u"d"_s, at(10, 1))}
            << u"b"_s;
    }
    void duplicatesKeepTheLatestUpdate() {
        QFETCH(QList<PullRequest>, input);
        QFETCH(QString, title);
        const QList<PullRequestRow> rows = StackBuilder::rows(input);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().pullRequest().title(), title);
    }

    void duplicateWithAnotherHeadIsNotAmbiguous() {
        // The older copy of #1 had head "a"; only the surviving record's head counts.
        const PullRequest older =
            makePullRequest({.number = 1, .updatedAt = at(9, 0), .head = {u"o/r"_s, u"a"_s}});
        const PullRequest newer =
            makePullRequest({.number = 1, .updatedAt = at(10, 0), .head = {u"o/r"_s, u"a"_s}});
        const PullRequest child = stacked(2, u"b"_s, u"a"_s);
        QCOMPARE(describe(StackBuilder::rows({older, child, newer})),
                 (QStringList{u"#1 d0 +"_s, u"#2 d1"_s}));
    }

    void tenLevelsDeep() {
        QList<PullRequest> input;
        for (int level = 0; level < 10; ++level)
            input.append(stacked(level + 1, u"b%1"_s.arg(level + 1),
                                 level == 0 ? u"main"_s : u"b%1"_s.arg(level)));
        // The fixed seed makes the shuffle repeat from run to run, so a failure can be reproduced.
        std::mt19937 random(7);
        std::shuffle(input.begin(), input.end(), random);
        const QList<PullRequestRow> rows = StackBuilder::rows(input);
        QCOMPARE(rows.size(), 10);
        for (int level = 0; level < 10; ++level) {
            QCOMPARE(rows[level].depth(), qint64(level));
            QCOMPARE(rows[level].pullRequest().id().number, qint64(level + 1));
            // Levels 0 to 8 each carry the next one; the last, level 9, is a leaf.
            QCOMPARE(rows[level].hasChildren(), level < 9);
            QVERIFY(!rows[level].warning());
        }
    }

    void veryLongChainHasNoDepthLimit() {
        QList<PullRequest> input;
        const int length = 5000;
        // Level 0 gets the base "b-1", which no head matches, so it is the root; level 4999 ends
        // up at depth 4999. A builder that recursed per level would use stack in proportion to
        // this length.
        for (int level = 0; level < length; ++level)
            input.append(stacked(level, u"b%1"_s.arg(level), u"b%1"_s.arg(level - 1)));
        const QList<PullRequestRow> rows = StackBuilder::rows(input);
        QCOMPARE(rows.size(), length);
        QCOMPARE(rows.last().depth(), qint64(length - 1));

        // Closing the chain into one big ring makes every member cyclic.
        input.first() = stacked(0, u"b0"_s, u"b%1"_s.arg(length - 1));
        const QList<PullRequestRow> ring = StackBuilder::rows(input);
        QCOMPARE(ring.size(), length);
        QVERIFY(std::all_of(ring.begin(), ring.end(), [](const PullRequestRow& row) {
            // An empty optional compares unequal to the text, so a row without a warning fails
            // here as well.
            return row.depth() == 0 && row.warning() == cyclic;
        }));
    }

    void everyIdentityHasExactlyOneRow() {
        // A mixed bag: chains, fan-outs, duplicates, an ambiguous head and a cycle.
        QList<PullRequest> input;
        for (int i = 0; i < 200; ++i) {
            // Every tenth record is a root and the others point one to three places back: 12 goes
            // to 11, 9 and 11 both go to 8. For 1 and 2 the sum gives -1, so they are based on
            // main too.
            const int parent = i % 10 == 0 ? -1 : i - 1 - (i % 3);
            input.append(stacked(i, u"h%1"_s.arg(i), parent < 0 ? u"main"_s : u"h%1"_s.arg(parent),
                                 at(10, i % 60)));
        }
        input.append(stacked(5, u"h5"_s, u"h4"_s, at(11, 0))); // newer duplicate
        input.append(stacked(500, u"h8"_s, u"main"_s));        // makes h8 ambiguous
        input.append(stacked(600, u"ca"_s, u"cb"_s));
        input.append(stacked(601, u"cb"_s, u"ca"_s));
        const QList<PullRequestRow> rows = StackBuilder::rows(input);
        QSet<PullRequestID> seen;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Duplicates have to be merged, so meeting an identity twice is an error; the count
            // after the loop shows that none was lost.
            QVERIFY(!seen.contains(rows[i].id()));
            seen.insert(rows[i].id());
            // Depth grows by at most one from row to row, and starts at 0.
            const qint64 previous = i == 0 ? -1 : rows[i - 1].depth();
            QVERIFY(rows[i].depth() <= previous + 1);
            // In a parent-first listing a first child can only be the very next row, one level
            // deeper, so the flag can be checked against the neighbour alone.
            QCOMPARE(rows[i].hasChildren(),
                     i + 1 < rows.size() && rows[i + 1].depth() == rows[i].depth() + 1);
        }
        // The 200 numbers of the loop plus 500, 600 and 601; the second #5 adds nothing.
        QCOMPARE(seen.size(), 203);
        const auto warned = std::count_if(rows.begin(), rows.end(), [](const PullRequestRow& row) {
            return row.warning().has_value();
        });
        QCOMPARE(warned, 2 + 2); // the cycle pair, and #9 and #11 whose base h8 is now ambiguous
    }
};

// The generated .moc file is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestStackBuilder)
#include "tst_stack_builder.moc"
