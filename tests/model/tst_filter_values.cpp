/*
 * Pins the raw values of the filter enums and polling intervals, the choice of a checks category,
 * and the mappings between filters and the pull request types. Two templates walk allCases for a
 * filter type, so one check serves all five text filters. The other tests are mostly tables: a
 * function ending in _data fills the rows, and Qt Test runs the function of the same name once per
 * row, reading the columns with QFETCH. The tests share no state and can run in any order.
 */
#include "brindlecot/model/ChecksFilter.h"
#include "brindlecot/model/MergeabilityFilter.h"
#include "brindlecot/model/PollingInterval.h"
#include "brindlecot/model/ReviewerFilter.h"
#include "brindlecot/model/ReviewFilter.h"
#include "brindlecot/model/StatusFilter.h"

#include <QTest>

#include <algorithm>

namespace {

// Follows the order of allCases, so comparing the result with a literal list catches a reordered,
// missing or extra case as well as a changed text.
template <typename Filter> QStringList rawValuesInOrder() {
    QStringList texts;
    for (Filter value : allCases<Filter>)
        texts.append(rawValue(value));
    return texts;
}

// Turns each case into its text and back, and checks that id gives the same text. fromRawValue
// returns an optional; an empty one compares unequal to the value, so a text that is not
// recognised makes this false. An empty case list would pass here, but the literal lists in
// casesAreTheMenuTextsInMenuOrder rule that out.
template <typename Filter> bool everyCaseRoundTrips() {
    return std::all_of(allCases<Filter>.begin(), allCases<Filter>.end(), [](Filter value) {
        return fromRawValue<Filter>(rawValue(value)) == value && id(value) == rawValue(value);
    });
}

} // namespace

class FilterValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void casesAreTheMenuTextsInMenuOrder() {
        QCOMPARE(rawValuesInOrder<StatusFilter>(), (QStringList{"Open", "Draft"}));
        QCOMPARE(rawValuesInOrder<ChecksFilter>(),
                 (QStringList{"None", "Pending", "Pass", "Fail"}));
        QCOMPARE(rawValuesInOrder<ReviewFilter>(),
                 (QStringList{"Approved", "Changes Requested", "Commented", "None"}));
        QCOMPARE(rawValuesInOrder<MergeabilityFilter>(),
                 (QStringList{"Mergeable", "Conflicting", "Unknown"}));
        QCOMPARE(rawValuesInOrder<ReviewerFilter>(), (QStringList{"Myself", "Any"}));
        QVERIFY(everyCaseRoundTrips<StatusFilter>());
        QVERIFY(everyCaseRoundTrips<ChecksFilter>());
        QVERIFY(everyCaseRoundTrips<ReviewFilter>());
        QVERIFY(everyCaseRoundTrips<MergeabilityFilter>());
        QVERIFY(everyCaseRoundTrips<ReviewerFilter>());
    }

    // Each text is tried against two filters, so a row also shows that a text of one filter is not
    // taken by the other: "Open" makes a status but no review. The remaining rows are near misses
    // in letter case, length, blanks or naming.
    void onlyExactTextsMakeValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("makesStatus");
        QTest::addColumn<bool>("makesReview");
        QTest::newRow("Open") << "Open" << true << false;
        QTest::newRow("small letter") << "open" << false << false;
        QTest::newRow("one letter more") << "Drafts" << false << false;
        QTest::newRow("trailing blank") << "Draft " << false << false;
        QTest::newRow("display text") << "Changes Requested" << false << true;
        QTest::newRow("case name") << "changesRequested" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void onlyExactTextsMakeValues() {
        QFETCH(QString, text);
        QFETCH(bool, makesStatus);
        QFETCH(bool, makesReview);
        QCOMPARE(fromRawValue<StatusFilter>(text).has_value(), makesStatus);
        QCOMPARE(fromRawValue<ReviewFilter>(text).has_value(), makesReview);
    }

    void pollingIntervalsAreSeconds_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("interval"); // -1: none
        QTest::newRow("60") << qint64(60) << int(PollingInterval::oneMinute);
        QTest::newRow("300") << qint64(300) << int(PollingInterval::fiveMinutes);
        QTest::newRow("1800") << qint64(1800) << int(PollingInterval::thirtyMinutes);
        QTest::newRow("3600") << qint64(3600) << int(PollingInterval::oneHour);
        // 120 is a whole number of minutes but not one of the four intervals. It must give no
        // value rather than be rounded to a neighbour such as 60 or 300.
        QTest::newRow("120") << qint64(120) << -1;
        QTest::newRow("0") << qint64(0) << -1;
        QTest::newRow("-300") << qint64(-300) << -1;
    }
    void pollingIntervalsAreSeconds() {
        QFETCH(qint64, seconds);
        QFETCH(int, interval);
        const std::optional<PollingInterval> made = pollingIntervalFromRawValue(seconds);
        // Rows without an interval end here, before the optional is dereferenced. For the others,
        // the QVERIFY below leaves the function when the optional is empty, which protects the
        // lines after it in the same way.
        if (interval < 0) {
            QVERIFY(!made);
            return;
        }
        QVERIFY(made);
        QCOMPARE(int(*made), interval);
        QCOMPARE(rawValue(*made), seconds);
        QCOMPARE(duration(*made), std::chrono::seconds(seconds));
    }

    // The rows fix the order in which the counts are judged. A total of 0 gives None even with 2
    // failures counted. Next, any failure gives Fail, whether the run is unfinished (3 of 5) or
    // finished (5 of 5). Without failures, 5 of 5 is Pass and 4 of 5 is still Pending.
    void checksCategory_data() {
        QTest::addColumn<qint64>("completed");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("failed");
        QTest::addColumn<QString>("category");
        QTest::newRow("no checks") << qint64(0) << qint64(0) << qint64(0) << "None";
        QTest::newRow("no checks but failures counted")
            << qint64(0) << qint64(0) << qint64(2) << "None";
        QTest::newRow("3 of 5, 1 failed") << qint64(3) << qint64(5) << qint64(1) << "Fail";
        QTest::newRow("5 of 5, 1 failed") << qint64(5) << qint64(5) << qint64(1) << "Fail";
        QTest::newRow("5 of 5") << qint64(5) << qint64(5) << qint64(0) << "Pass";
        QTest::newRow("4 of 5") << qint64(4) << qint64(5) << qint64(0) << "Pending";
    }
    void checksCategory() {
        QFETCH(qint64, completed);
        QFETCH(qint64, total);
        QFETCH(qint64, failed);
        QFETCH(QString, category);
        // The leading `::` is needed because this test method has the same name and would hide the
        // free function inside the class.
        QCOMPARE(rawValue(::checksCategory(ProgressCount{completed, total, failed})), category);
    }

    void mappingsKeepTheCase() {
        QCOMPARE(mergeabilityFilter(PullRequestMergeability::mergeable),
                 MergeabilityFilter::mergeable);
        QCOMPARE(mergeabilityFilter(PullRequestMergeability::conflicting),
                 MergeabilityFilter::conflicting);
        QCOMPARE(mergeabilityFilter(PullRequestMergeability::unknown), MergeabilityFilter::unknown);
        QCOMPARE(reviewerScope(ReviewerFilter::myself), ReviewerScope::myself);
        QCOMPARE(reviewerScope(ReviewerFilter::any), ReviewerScope::any);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(FilterValuesTest)
#include "tst_filter_values.moc"
