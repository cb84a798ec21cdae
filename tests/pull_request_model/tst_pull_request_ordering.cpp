/*
 * Pins down the strict ordering of pull request records through the single predicate
 * areInIncreasingOrder. The pair rows fix the precedence of its criteria: state first, then
 * whether checks are complete, ahead of review state, update time and the identity key. Several
 * rows load the lower criteria against the expected winner, so a changed precedence flips the
 * result. The other tests cover what std::sort needs: equivalent records answer false both ways,
 * and the sorted result does not change with the starting arrangement.
 */
#include "PullRequestFixture.h"

#include "pull_request_model/PullRequestOrdering.h"

#include <QTest>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PullRequest)

class TestPullRequestOrdering : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pairs_data() {
        QTest::addColumn<PullRequest>("first");
        QTest::addColumn<PullRequest>("second");
        // `first` must come before `second`, and not the other way round.
        const ProgressCount failing{1, 3, 2};
        // The first record has only 1 of 3 checks done, changes requested and the higher number,
        // so nothing but its open state can put it ahead.
        QTest::newRow("open failing before merged passing")
            << makePullRequest({.number = 9,
                                .updatedAt = at(8, 0),
                                .reviewState = ReviewState::changesRequested,
                                .checks = failing})
            << makePullRequest({.number = 1, .state = PullRequestState::merged});
        QTest::newRow("open failing before closed passing")
            << makePullRequest({.number = 9, .checks = failing})
            << makePullRequest({.number = 1, .state = PullRequestState::closed});
        QTest::newRow("merged before closed")
            << makePullRequest({.number = 9, .state = PullRequestState::merged, .checks = failing})
            << makePullRequest({.number = 1, .state = PullRequestState::closed});
        QTest::newRow("passing before pending checks")
            << makePullRequest({.number = 9,
                                .updatedAt = at(8, 0),
                                .reviewState = ReviewState::changesRequested,
                                .checks = {2, 2, 0}})
            << makePullRequest({.number = 1, .checks = {1, 2, 0}});
        // 0 of 0 counts the same as 3 of 3. If a record with no checks ranked below a completed
        // one, the second record would come first; the tie passes the decision to the review
        // state.
        QTest::newRow("no checks and complete checks tie, review decides")
            << makePullRequest({.number = 9, .checks = {0, 0, 0}})
            << makePullRequest(
                   {.number = 1, .reviewState = ReviewState::pending, .checks = {3, 3, 0}});
        // Only completed against total matters: 3 of 3 with one failure is ahead of 2 of 3 with
        // none.
        QTest::newRow("complete checks with a failure still pass")
            << makePullRequest({.number = 9, .checks = {3, 3, 1}})
            << makePullRequest({.number = 1, .checks = {2, 3, 0}});
        // These four rows chain the review states pairwise. Number 9 stands against number 1 so
        // that ignoring the review state would fall through to the key and reverse the pair.
        QTest::newRow("none before pending")
            << makePullRequest({.number = 9, .reviewState = ReviewState::none})
            << makePullRequest({.number = 1, .reviewState = ReviewState::pending});
        QTest::newRow("pending before commented")
            << makePullRequest({.number = 9, .reviewState = ReviewState::pending})
            << makePullRequest({.number = 1, .reviewState = ReviewState::commented});
        QTest::newRow("commented before approved")
            << makePullRequest({.number = 9, .reviewState = ReviewState::commented})
            << makePullRequest({.number = 1, .reviewState = ReviewState::approved});
        QTest::newRow("approved before changes requested")
            << makePullRequest({.number = 9, .reviewState = ReviewState::approved})
            << makePullRequest({.number = 1, .reviewState = ReviewState::changesRequested});
        QTest::newRow("newer update first")
            << makePullRequest({.number = 9, .updatedAt = at(10, 5)})
            << makePullRequest({.number = 1, .updatedAt = at(10, 0)});
        // Dropping to whole seconds would tie the two times, and the key would then put number 1
        // first.
        QTest::newRow("milliseconds count")
            << makePullRequest({.number = 9, .updatedAt = at(10, 0).addMSecs(1)})
            << makePullRequest({.number = 1, .updatedAt = at(10, 0)});
        QTest::newRow("number compared as text: 10 before 9")
            << makePullRequest({.number = 10}) << makePullRequest({.number = 9});
        QTest::newRow("owner a before owner b")
            << makePullRequest({.repository = u"a/z"_s, .number = 99})
            << makePullRequest({.repository = u"b/a"_s, .number = 1});
        QTest::newRow("host is part of the key") << makePullRequest({.host = u"a.example"_s})
                                                 << makePullRequest({.host = u"b.example"_s});
        QTest::newRow("prefix first") << makePullRequest({.repository = u"o/r"_s, .number = 1})
                                      << makePullRequest({.repository = u"o/r"_s, .number = 12});
        // U+1F600 is stored as the surrogate pair D83D DE00. Comparing 16-bit units would put D83D
        // before FFFD, while by code point FFFD is below 1F600, which is the order wanted here.
        QTest::newRow("by scalar value, not by UTF-16 unit")
            << makePullRequest({.repository = u"o/\uFFFD"_s})
            << makePullRequest({.repository = u"o/\U0001F600"_s});
    }
    void pairs() {
        QFETCH(PullRequest, first);
        QFETCH(PullRequest, second);
        QVERIFY(PullRequestOrdering::areInIncreasingOrder(first, second));
        QVERIFY(!PullRequestOrdering::areInIncreasingOrder(second, first));
    }

    void irreflexive_data() {
        QTest::addColumn<PullRequest>("a");
        QTest::addColumn<PullRequest>("b");
        QTest::newRow("itself") << makePullRequest({}) << makePullRequest({});
        // The title takes no part in the order, so records that compare unequal can still be
        // equivalent to the sort.
        QTest::newRow("same identity, other title")
            << makePullRequest({}) << makePullRequest({.title = u"Other"_s});
    }
    void irreflexive() {
        QFETCH(PullRequest, a);
        QFETCH(PullRequest, b);
        QVERIFY(!PullRequestOrdering::areInIncreasingOrder(a, b));
        QVERIFY(!PullRequestOrdering::areInIncreasingOrder(b, a));
    }

    void sortingDoesNotDependOnInputOrder() {
        QList<PullRequest> records;
        const PullRequestState states[] = {PullRequestState::open, PullRequestState::merged,
                                           PullRequestState::closed};
        const ReviewState reviews[] = {ReviewState::none, ReviewState::pending,
                                       ReviewState::commented, ReviewState::approved,
                                       ReviewState::changesRequested};
        // The cycle lengths 3, 4 and 5 share no factor and multiply to 60, so each mix of state,
        // minute and review state occurs exactly once and no two records tie. Record 7, for
        // instance, is a/r, minute 3, merged, commented, with 2 of 2 checks.
        for (int i = 0; i < 60; ++i) {
            records.append(makePullRequest({.repository = i % 2 ? u"a/r"_s : u"b/r"_s,
                                            .number = i,
                                            .updatedAt = at(10, i % 4),
                                            .state = states[i % 3],
                                            .reviewState = reviews[i % 5],
                                            .checks = {i % 3 == 0 ? 1 : 2, 2, 0}}));
        }
        const auto order = [](const PullRequest& a, const PullRequest& b) {
            return PullRequestOrdering::areInIncreasingOrder(a, b);
        };
        QList<PullRequest> expected = records;
        std::sort(expected.begin(), expected.end(), order);
        // std::sort is not stable, so a tie could land either way; strict order between neighbours
        // shows that expected is the only valid result.
        for (qsizetype i = 1; i < expected.size(); ++i)
            QVERIFY(order(expected[i - 1], expected[i]));
        std::mt19937 random(12345);
        for (int round = 0; round < 5; ++round) {
            std::shuffle(records.begin(), records.end(), random);
            QList<PullRequest> sorted = records;
            std::sort(sorted.begin(), sorted.end(), order);
            QCOMPARE(sorted, expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestPullRequestOrdering)
#include "tst_pull_request_ordering.moc"
