/*
 * Checks the value types of the pull request model: their text forms, equality and hashes, and the
 * facts a PullRequest derives from what it was built with. Qt Test pairs the slots by name, so a
 * slot ending in _data fills a table first and the slot without that ending then runs once per
 * row, reading the columns with QFETCH. Records are mostly built by passing PullRequestFields to
 * makePullRequest, naming just the fields that matter to the test, while two tests call the long
 * PullRequest constructor directly. The slots share no state, so they can run in any order or
 * alone.
 */
#include "PullRequestFixture.h"

#include "pull_request_model/AuthenticationStatus.h"
#include "pull_request_model/BranchReference.h"
#include "pull_request_model/ProgressCount.h"
#include "pull_request_model/ProviderError.h"
#include "pull_request_model/PullRequest.h"
#include "pull_request_model/PullRequestID.h"
#include "pull_request_model/PullRequestMergeability.h"
#include "pull_request_model/PullRequestState.h"
#include "pull_request_model/RepositorySummary.h"
#include "pull_request_model/ReviewActivity.h"
#include "pull_request_model/ReviewerScope.h"
#include "pull_request_model/ReviewState.h"

#include <QSet>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// Table columns travel through Qt's meta-type system, which these declarations make the types
// known to. The macro specializes a Qt template, so it has to stand at global scope, outside the
// class and outside any namespace, and before the type is first used as a column.
Q_DECLARE_METATYPE(std::optional<PullRequestMergeability>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(PullRequestMergeability)
Q_DECLARE_METATYPE(PullRequestState)
Q_DECLARE_METATYPE(ReviewState)
Q_DECLARE_METATYPE(ProgressCount)
Q_DECLARE_METATYPE(ReviewActivity)
Q_DECLARE_METATYPE(PullRequest)

namespace {

using Mutation = std::function<void(PullRequestFields&)>;

} // namespace

// A Mutation lets a table row carry code, namely the change to make to a set of default fields.
// Rows must wrap their lambda in Mutation(...), because a bare lambda has its own type and would
// not match the column. The declaration stands after the unnamed namespace closes because the
// macro cannot be used inside one.
Q_DECLARE_METATYPE(Mutation)

class TestPullRequestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The key is provider, host, repository and number joined by bars. A value streamed into a row
    // must have exactly its column's type, hence the qint64 casts and the _s strings in place of
    // plain literals.
    void storageKey_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("repository");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"github"_s << u"h"_s << u"o/r"_s << qint64(42)
                               << u"github|h|o/r|42"_s;
        // A bar inside a field is passed through as it is, so this key splits into five pieces
        // although the identity has four fields. Code that reads a key back cannot rely on
        // counting bars from the left.
        QTest::newRow("bar in repository unescaped")
            << u"github"_s << u"h"_s << u"o|x/r"_s << qint64(7) << u"github|h|o|x/r|7"_s;
        QTest::newRow("negative number")
            << u"github"_s << u"h"_s << u"o/r"_s << qint64(-3) << u"github|h|o/r|-3"_s;
        // The largest 64-bit value would come out changed if the number passed through an int or a
        // double on its way into the text.
        QTest::newRow("largest number")
            << u"p"_s << u"h"_s << u"r"_s << std::numeric_limits<qint64>::max()
            << u"p|h|r|9223372036854775807"_s;
        // Empty fields keep their separators: three empty strings and 0 give three bars followed
        // by 0, so the number still comes after the third bar.
        QTest::newRow("empty fields")
            << QString() << QString() << QString() << qint64(0) << u"|||0"_s;
    }
    void storageKey() {
        QFETCH(QString, provider);
        QFETCH(QString, host);
        QFETCH(QString, repository);
        QFETCH(qint64, number);
        QFETCH(QString, expected);
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // between macro arguments.
        QCOMPARE((PullRequestID{provider, host, repository, number}.storageKey()), expected);
    }

    // Each row departs in one field from the identity built in the test, github, github.com, o/r
    // and 1. A field left out of the comparison, the key or the hash then fails under its own row
    // name.
    void identitiesDifferingInOneFieldDiffer_data() {
        QTest::addColumn<PullRequestID>("other");
        QTest::newRow("host") << PullRequestID{u"github"_s, u"ghe.example"_s, u"o/r"_s, 1};
        QTest::newRow("provider") << PullRequestID{u"gitlab"_s, u"github.com"_s, u"o/r"_s, 1};
        QTest::newRow("repository") << PullRequestID{u"github"_s, u"github.com"_s, u"o/s"_s, 1};
        QTest::newRow("number") << PullRequestID{u"github"_s, u"github.com"_s, u"o/r"_s, 2};
    }
    void identitiesDifferingInOneFieldDiffer() {
        QFETCH(PullRequestID, other);
        const PullRequestID id{u"github"_s, u"github.com"_s, u"o/r"_s, 1};
        QVERIFY(id != other);
        QVERIFY(id.storageKey() != other.storageKey());
        // Unequal values may share a hash in general, so this is stricter than a hash table needs.
        // For these chosen pairs it shows that the changed field takes part in the hash.
        QVERIFY(qHash(id) != qHash(other));
        QSet<PullRequestID> set{id, other};
        QCOMPARE(set.size(), 2);
        // The lookup uses a newly built identity, so it succeeds by value: the hash must lead to
        // the right place and the comparison must then match.
        QVERIFY(set.contains(PullRequestID{u"github"_s, u"github.com"_s, u"o/r"_s, 1}));
    }

    // The rows fix when a count is complete: completed must equal the total, and the total must be
    // above zero. So 0 of 0 and -1 of -1 are not complete despite being equal, and 6 of 5 is not
    // complete despite being past the total. Failures do not matter here, since 5 of 5 with one
    // failed is complete. The label prints both numbers without clamping them.
    void progressCount_data() {
        QTest::addColumn<ProgressCount>("count");
        QTest::addColumn<bool>("allComplete");
        QTest::addColumn<QString>("label");
        QTest::newRow("0 of 0") << ProgressCount{0, 0, 0} << false << u"0/0"_s;
        QTest::newRow("5 of 5, one failed") << ProgressCount{5, 5, 1} << true << u"5/5"_s;
        QTest::newRow("3 of 5") << ProgressCount{3, 5, 0} << false << u"3/5"_s;
        QTest::newRow("more completed than total") << ProgressCount{6, 5, 0} << false << u"6/5"_s;
        QTest::newRow("negative") << ProgressCount{-1, -1, 0} << false << u"-1/-1"_s;
    }
    void progressCount() {
        QFETCH(ProgressCount, count);
        QFETCH(bool, allComplete);
        QFETCH(QString, label);
        QCOMPARE(count.allComplete(), allComplete);
        QCOMPARE(count.label(), label);
    }

    // A row names one word and, for each of the four enums, the enumerator it should give, or -1
    // where that enum must reject it. All four are tried with the same word, so an enum that
    // starts accepting another's word is caught. A new word needs a row with a value in each of
    // the four columns.
    void stateWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("pullRequestState"); // -1: not a word of the type
        QTest::addColumn<int>("reviewState");
        QTest::addColumn<int>("mergeability");
        QTest::addColumn<int>("scope");
        QTest::newRow("open") << u"open"_s << int(PullRequestState::open) << -1 << -1 << -1;
        QTest::newRow("closed") << u"closed"_s << int(PullRequestState::closed) << -1 << -1 << -1;
        QTest::newRow("merged") << u"merged"_s << int(PullRequestState::merged) << -1 << -1 << -1;
        // Matching is case-sensitive, so a capital letter is enough to make a known word unknown
        // to all four enums.
        QTest::newRow("Open") << u"Open"_s << -1 << -1 << -1 << -1;
        QTest::newRow("none") << u"none"_s << -1 << int(ReviewState::none) << -1 << -1;
        QTest::newRow("pending") << u"pending"_s << -1 << int(ReviewState::pending) << -1 << -1;
        QTest::newRow("approved") << u"approved"_s << -1 << int(ReviewState::approved) << -1 << -1;
        QTest::newRow("commented")
            << u"commented"_s << -1 << int(ReviewState::commented) << -1 << -1;
        QTest::newRow("changesRequested")
            << u"changesRequested"_s << -1 << int(ReviewState::changesRequested) << -1 << -1;
        // The underscore spelling is refused; the accepted word is changesRequested, spelled like
        // the enumerator. Input that uses underscores has to be translated before it gets here.
        QTest::newRow("changes_requested") << u"changes_requested"_s << -1 << -1 << -1 << -1;
        QTest::newRow("mergeable")
            << u"mergeable"_s << -1 << -1 << int(PullRequestMergeability::mergeable) << -1;
        QTest::newRow("conflicting")
            << u"conflicting"_s << -1 << -1 << int(PullRequestMergeability::conflicting) << -1;
        QTest::newRow("unknown") << u"unknown"_s << -1 << -1
                                 << int(PullRequestMergeability::unknown) << -1;
        QTest::newRow("myself") << u"myself"_s << -1 << -1 << -1 << int(ReviewerScope::myself);
        QTest::newRow("any") << u"any"_s << -1 << -1 << -1 << int(ReviewerScope::any);
        QTest::newRow("Myself") << u"Myself"_s << -1 << -1 << -1 << -1;
        // Surrounding space is not trimmed, so the leading blank makes this an unknown word
        // although open is accepted.
        QTest::newRow("padded") << u" open"_s << -1 << -1 << -1 << -1;
        QTest::newRow("empty") << QString() << -1 << -1 << -1 << -1;
    }
    void stateWords() {
        QFETCH(QString, word);
        QFETCH(int, pullRequestState);
        QFETCH(int, reviewState);
        QFETCH(int, mergeability);
        QFETCH(int, scope);
        // The enum type is given explicitly because neither the word nor the int tells the
        // compiler which one is meant.
        checkWord<PullRequestState>(word, pullRequestState);
        checkWord<ReviewState>(word, reviewState);
        checkWord<PullRequestMergeability>(word, mergeability);
        checkWord<ReviewerScope>(word, scope);
    }

    void reviewerScopeCases() {
        // The size is compared first because a failed QCOMPARE leaves the slot, so the indexed
        // reads below are not reached with a list of the wrong length. The order, myself before
        // any, is part of what is checked.
        QCOMPARE(allCases<ReviewerScope>.size(), std::size_t(2));
        QCOMPARE(allCases<ReviewerScope>[0], ReviewerScope::myself);
        QCOMPARE(allCases<ReviewerScope>[1], ReviewerScope::any);
        QVERIFY(qHash(ReviewerScope::myself) != qHash(ReviewerScope::any));
    }

    void reviewActivityConstructorOrder() {
        // The constructor takes submitted before commented; each lands in its own field.
        const ReviewActivity activity(true, false, true, false);
        QVERIFY(activity.hasApproval);
        QVERIFY(!activity.hasChangesRequested);
        QVERIFY(!activity.hasCommentedReview);
        QVERIFY(activity.hasSubmittedReview);
        // Commented alone must not switch on submitted: the constructor stores the flags as
        // passed, and it is the record's own derivation that sets both for a commented review.
        const ReviewActivity commentedOnly(false, false, false, true);
        QVERIFY(commentedOnly.hasCommentedReview);
        QVERIFY(!commentedOnly.hasSubmittedReview);
    }

    // A mergeability that is given decides the result, and the conflict flag counts just when none
    // is given. With the flag true, an absent value gives conflicting, yet an explicit unknown
    // stays unknown. An explicit unknown is thus different from no value at all.
    void initializerMergeability_data() {
        QTest::addColumn<bool>("hasMergeConflict");
        QTest::addColumn<std::optional<PullRequestMergeability>>("given");
        QTest::addColumn<PullRequestMergeability>("expected");
        QTest::newRow("absent, no conflict") << false << std::optional<PullRequestMergeability>()
                                             << PullRequestMergeability::mergeable;
        QTest::newRow("absent, conflict") << true << std::optional<PullRequestMergeability>()
                                          << PullRequestMergeability::conflicting;
        QTest::newRow("explicit unknown wins over conflict")
            << true << std::optional(PullRequestMergeability::unknown)
            << PullRequestMergeability::unknown;
        QTest::newRow("explicit mergeable wins over conflict")
            << true << std::optional(PullRequestMergeability::mergeable)
            << PullRequestMergeability::mergeable;
        QTest::newRow("explicit conflicting without flag")
            << false << std::optional(PullRequestMergeability::conflicting)
            << PullRequestMergeability::conflicting;
    }
    void initializerMergeability() {
        QFETCH(bool, hasMergeConflict);
        QFETCH(std::optional<PullRequestMergeability>, given);
        QFETCH(PullRequestMergeability, expected);
        // The constructor is called directly so that the conflict flag and the optional
        // mergeability arrive as two separate arguments and can contradict each other.
        const PullRequest pr(PullRequestID{u"github"_s, u"h"_s, u"o/r"_s, 1}, u"t"_s,
                             QUrl(u"https://h/o/r/pull/1"_s), u"a"_s, at(10, 0), std::nullopt,
                             PullRequestState::open, false, hasMergeConflict, given,
                             BranchReference{u"o/r"_s, u"f"_s},
                             BranchReference{u"o/r"_s, u"main"_s}, ReviewState::none,
                             ProgressCount{}, ProgressCount{}, std::nullopt, std::nullopt);
        QCOMPARE(pr.mergeability(), expected);
        // The getter reports the settled mergeability, not the flag that was passed. In the
        // explicit unknown row the flag is true and this is false; in the explicit conflicting row
        // it is the other way round.
        QCOMPARE(pr.hasMergeConflict(), expected == PullRequestMergeability::conflicting);
    }

    void initializerStoresArgumentsInTheirFields() {
        const PullRequestID id{u"github"_s, u"h"_s, u"o/r"_s, 9};
        const ReviewActivity activity(false, true, false, false);
        // Neighbouring arguments of the same type get different values, so a swap inside the
        // constructor shows up: 11:00 for updated against 9:00 for created, f/r against o/r for
        // the branches, and 1, 2, 0 against 3, 4, 1 for reviews and checks.
        const PullRequest pr(id, u"title"_s, QUrl(u"https://h/o/r/pull/9"_s), u"author"_s,
                             at(11, 0), at(9, 0), PullRequestState::merged, true, false,
                             PullRequestMergeability::unknown, BranchReference{u"f/r"_s, u"h"_s},
                             BranchReference{u"o/r"_s, u"b"_s}, ReviewState::approved,
                             ProgressCount{1, 2, 0}, ProgressCount{3, 4, 1}, activity, 2);
        QCOMPARE(pr.id(), id);
        QCOMPARE(pr.title(), u"title"_s);
        QCOMPARE(pr.url(), QUrl(u"https://h/o/r/pull/9"_s));
        QCOMPARE(pr.author(), u"author"_s);
        QCOMPARE(pr.updatedAt(), at(11, 0));
        // QCOMPARE wants both sides to have the same type, so the expected time is wrapped in an
        // optional like the getter's result.
        QCOMPARE(pr.createdAt(), std::optional(at(9, 0)));
        QCOMPARE(pr.state(), PullRequestState::merged);
        QVERIFY(pr.isDraft());
        QCOMPARE(pr.head(), (BranchReference{u"f/r"_s, u"h"_s}));
        QCOMPARE(pr.base(), (BranchReference{u"o/r"_s, u"b"_s}));
        QCOMPARE(pr.reviewState(), ReviewState::approved);
        QCOMPARE(pr.reviews(), (ProgressCount{1, 2, 0}));
        QCOMPARE(pr.checks(), (ProgressCount{3, 4, 1}));
        // A given activity is kept even when it disagrees with the review state.
        QCOMPARE(pr.reviewActivity(), activity);
        QCOMPARE(pr.requiredApprovingReviewCount(), std::optional<qint64>(2));
    }

    // Many rows are near misses of the record's own page, differing in one detail such as scheme,
    // port, user or escaping. They would catch a record that took such an address for its own page
    // and handed back the plain form instead.
    void urlComesBackAsGiven_data() {
        QTest::addColumn<QUrl>("url");
        // The default record is o/r#1 on github.com.
        QTest::newRow("the pull request's own page") << QUrl(u"https://github.com/o/r/pull/1"_s);
        QTest::newRow("another pull request's page") << QUrl(u"https://github.com/o/r/pull/9"_s);
        QTest::newRow("own page over http") << QUrl(u"http://github.com/o/r/pull/1"_s);
        QTest::newRow("own page with a query") << QUrl(u"https://github.com/o/r/pull/1?w=1"_s);
        QTest::newRow("own page, host in capitals") << QUrl(u"https://GitHub.com/o/r/pull/1"_s);
        // QUrl tells an empty query from an absent one, so the closing question mark must survive.
        // The next row asks the same of an empty fragment.
        QTest::newRow("own page with an empty query") << QUrl(u"https://github.com/o/r/pull/1?"_s);
        QTest::newRow("own page with an empty fragment")
            << QUrl(u"https://github.com/o/r/pull/1#"_s);
        QTest::newRow("own page with a port") << QUrl(u"https://github.com:443/o/r/pull/1"_s);
        QTest::newRow("own page with a user") << QUrl(u"https://me@github.com/o/r/pull/1"_s);
        // The escape %72 stands for the letter r, so the decoded path equals that of the own page
        // while the written form differs.
        QTest::newRow("own page, path escaped") << QUrl(u"https://github.com/o/%72/pull/1"_s);
        QTest::newRow("own number with a leading zero")
            << QUrl(u"https://github.com/o/r/pull/01"_s);
        QTest::newRow("a page as long, not a pull request's")
            << QUrl(u"https://github.com/o/r/push/1"_s);
        // Both /o/rpull/11 and /o/r/pull/1 are 11 characters long, so comparing lengths, or the
        // ends without the middle, would not tell them apart.
        QTest::newRow("a path as long, parts shifted") << QUrl(u"https://github.com/o/rpull/11"_s);
        QTest::newRow("another repository") << QUrl(u"https://github.com/o/s/pull/1"_s);
        QTest::newRow("own page with a trailing slash")
            << QUrl(u"https://github.com/o/r/pull/1/"_s);
        QTest::newRow("escaped path and query")
            << QUrl(u"https://example.com/a%20b/pull/1?x=%26y#frag"_s);
        QTest::newRow("text outside ASCII") << QUrl(u"https://bücher.example/ö/pull/2"_s);
        QTest::newRow("port and user") << QUrl(u"https://me@git.example:8443/o/r/pull/3"_s);
        QTest::newRow("IPv6 host") << QUrl(u"http://[::1]:8080/o/r/pull/4"_s);
        QTest::newRow("empty") << QUrl();
        QTest::newRow("no host") << QUrl(u"https:/o/r/pull/1"_s);
    }
    void urlComesBackAsGiven() {
        QFETCH(QUrl, url);
        const PullRequest pr = makePullRequest({.url = url});
        QCOMPARE(pr.url(), url);
        // The fully encoded text is compared as well as the QUrl values, so a difference in the
        // written address cannot slip through.
        QCOMPARE(pr.url().toString(QUrl::FullyEncoded), url.toString(QUrl::FullyEncoded));
        // Equal URLs make equal records, however the URL was written.
        const PullRequest again =
            makePullRequest({.url = QUrl::fromEncoded(url.toEncoded(QUrl::FullyEncoded))});
        // The second URL was rebuilt from encoded bytes, so the two records start from separately
        // parsed objects. Equal records must also hash alike under the same seed, or a lookup in a
        // hash container could miss one of them.
        QVERIFY(pr == again);
        QCOMPARE(qHash(pr, 3), qHash(again, 3));
        // A record without a host keeps the URL as given.
        const PullRequest hostless = makePullRequest({.host = QString(), .url = url});
        QCOMPARE(hostless.url(), url);
        // A record of another pull request with the same URL keeps that URL.
        const PullRequest other = makePullRequest({.number = 2, .url = url});
        QCOMPARE(other.url(), url);
        QVERIFY(other != pr);
    }

    // Without an explicit activity the record works one out from the review state and the
    // completed count. Approved, commented and changes requested each imply a submitted review
    // even with 0 completed. Pending implies none by itself, but the row with 2 completed of 3
    // still expects submitted to be true.
    void derivedReviewActivity_data() {
        QTest::addColumn<ReviewState>("reviewState");
        QTest::addColumn<qint64>("completed");
        QTest::addColumn<ReviewActivity>("expected"); // approval, changes, submitted, commented
        QTest::newRow("none, nothing")
            << ReviewState::none << qint64(0) << ReviewActivity(false, false, false, false);
        QTest::newRow("pending, 2 reviewed")
            << ReviewState::pending << qint64(2) << ReviewActivity(false, false, true, false);
        QTest::newRow("approved, 0 reviewed")
            << ReviewState::approved << qint64(0) << ReviewActivity(true, false, true, false);
        QTest::newRow("commented")
            << ReviewState::commented << qint64(0) << ReviewActivity(false, false, true, true);
        QTest::newRow("changes requested") << ReviewState::changesRequested << qint64(0)
                                           << ReviewActivity(false, true, true, false);
    }
    void derivedReviewActivity() {
        QFETCH(ReviewState, reviewState);
        QFETCH(qint64, completed);
        QFETCH(ReviewActivity, expected);
        const PullRequest pr = makePullRequest(
            {.reviewState = reviewState, .reviews = ProgressCount{completed, 3, 0}});
        QCOMPARE(pr.reviewActivity(), expected);
    }

    // An activity passed in is taken as it stands. Deriving it from the commented state would set
    // hasCommentedReview, so the flag staying false shows that the explicit value was not
    // adjusted.
    void initializerAppliesNoCommentCorrection() {
        const PullRequest pr = makePullRequest(
            {.reviewState = ReviewState::commented, .reviewActivity = ReviewActivity()});
        QVERIFY(!pr.reviewActivity().hasCommentedReview);
    }

    // Blocked and unblocked are judged separately and are not opposites, so neither may be
    // computed by negating the other. A conflict, requested changes or a failed check blocks. A
    // draft, a merged or closed state, unknown mergeability or running checks give neither answer.
    void blockedAndUnblocked_data() {
        QTest::addColumn<Mutation>("change");
        QTest::addColumn<bool>("isBlocked");
        QTest::addColumn<bool>("isUnblocked");
        QTest::addColumn<bool>("allChecksPass");
        const auto noChange = [](PullRequestFields&) {};
        QTest::newRow("open mergeable approved, no checks")
            << Mutation([](PullRequestFields& f) { f.reviewState = ReviewState::approved; })
            << false << true << true;
        // Having no checks counts as all checks passing, although a ProgressCount of 0 of 0 does
        // not report itself complete. The record therefore has to treat an empty count as a case
        // of its own.
        QTest::newRow("baseline") << Mutation(noChange) << false << true << true;
        QTest::newRow("unknown mergeability") << Mutation([](PullRequestFields& f) {
            f.mergeability = PullRequestMergeability::unknown;
        }) << false << false << true;
        QTest::newRow("conflicting") << Mutation([](PullRequestFields& f) {
            f.mergeability = PullRequestMergeability::conflicting;
        }) << true << false << true;
        QTest::newRow("changes requested")
            << Mutation([](PullRequestFields& f) { f.reviewState = ReviewState::changesRequested; })
            << true << false << true;
        // One failure blocks at once, with 2 of 3 checks finished. Compare the next row, where 1
        // of 3 is finished without a failure and the record is neither blocked nor unblocked.
        QTest::newRow("checks 2 of 3, one failed") << Mutation([](PullRequestFields& f) {
            f.checks = ProgressCount{2, 3, 1};
        }) << true << false << false;
        QTest::newRow("checks running, no failure") << Mutation([](PullRequestFields& f) {
            f.checks = ProgressCount{1, 3, 0};
        }) << false << false << false;
        QTest::newRow("checks all done") << Mutation([](PullRequestFields& f) {
            f.checks = ProgressCount{3, 3, 0};
        }) << false << true << true;
        // With 3 of 3 completed the count is complete whatever failed, so allChecksPass and
        // isUnblocked are true, while the one failure makes isBlocked true as well.
        QTest::newRow("checks done but one failed") << Mutation([](PullRequestFields& f) {
            f.checks = ProgressCount{3, 3, 1};
        }) << true << true << true;
        QTest::newRow("draft") << Mutation([](PullRequestFields& f) { f.isDraft = true; }) << false
                               << false << true;
        QTest::newRow("merged") << Mutation([](PullRequestFields& f) {
            f.state = PullRequestState::merged;
        }) << false << false << true;
        QTest::newRow("closed") << Mutation([](PullRequestFields& f) {
            f.state = PullRequestState::closed;
        }) << false << false << true;
    }
    void blockedAndUnblocked() {
        QFETCH(Mutation, change);
        QFETCH(bool, isBlocked);
        QFETCH(bool, isUnblocked);
        QFETCH(bool, allChecksPass);
        // Each row starts from newly built default fields, so its change is the one departure from
        // the baseline and nothing carries over from the row before.
        PullRequestFields fields;
        change(fields);
        const PullRequest pr = makePullRequest(fields);
        QCOMPARE(pr.isBlocked(), isBlocked);
        QCOMPARE(pr.isUnblocked(), isUnblocked);
        QCOMPARE(pr.allChecksPass(), allChecksPass);
    }

    // The name is the last part between slashes that is not empty: a/b/ gives b and a//b gives b.
    // When there is no such part, as with a single slash or three of them, the text comes back
    // whole instead of as an empty string.
    void repositoryName_data() {
        QTest::addColumn<QString>("repository");
        QTest::addColumn<QString>("expected");
        QTest::newRow("owner and name") << u"octo/widgets"_s << u"widgets"_s;
        QTest::newRow("name only") << u"widgets"_s << u"widgets"_s;
        QTest::newRow("trailing slash") << u"a/b/"_s << u"b"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("single slash") << u"/"_s << u"/"_s;
        QTest::newRow("only slashes") << u"///"_s << u"///"_s;
        QTest::newRow("inner empty parts") << u"a//b"_s << u"b"_s;
        QTest::newRow("leading slash") << u"/b"_s << u"b"_s;
    }
    void repositoryName() {
        QFETCH(QString, repository);
        QFETCH(QString, expected);
        QCOMPARE(makePullRequest({.repository = repository}).repositoryName(), expected);
    }

    // What counts is whether a required number is present, not how large it is. One of 3 reviews
    // reads 1/3 without a rule, 1/2/3 when 2 are required, and 1/0/3 when the rule asks for 0. The
    // tooltip must gain its middle word in the same cases, or it would no longer explain the
    // label.
    void reviewCountTexts_data() {
        QTest::addColumn<ProgressCount>("reviews");
        QTest::addColumn<std::optional<qint64>>("required");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("no rule") << ProgressCount{1, 3, 0} << std::optional<qint64>() << u"1/3"_s
                                 << u"Completed/Total Reviewers"_s;
        QTest::newRow("two required") << ProgressCount{1, 3, 0} << std::optional<qint64>(2)
                                      << u"1/2/3"_s << u"Completed/Required/Total Reviewers"_s;
        QTest::newRow("zero required") << ProgressCount{1, 3, 0} << std::optional<qint64>(0)
                                       << u"1/0/3"_s << u"Completed/Required/Total Reviewers"_s;
    }
    void reviewCountTexts() {
        QFETCH(ProgressCount, reviews);
        QFETCH(std::optional<qint64>, required);
        QFETCH(QString, label);
        QFETCH(QString, tooltip);
        const PullRequest pr =
            makePullRequest({.reviews = reviews, .requiredApprovingReviewCount = required});
        QCOMPARE(pr.reviewCountLabel(), label);
        QCOMPARE(pr.reviewCountTooltip(), tooltip);
    }

    // Each row changes part of a default record, and that must alter both equality and hash. When
    // a stored field is added to the record, it needs a row here, since nothing else in this test
    // would notice it being left out of either.
    void equalityAndHashCoverEveryStoredField_data() {
        QTest::addColumn<Mutation>("change");
        QTest::newRow("provider") << Mutation(
            [](PullRequestFields& f) { f.provider = u"gitlab"_s; });
        // The URL is set to a fixed address along with the host, so the row rests on the host and
        // not on an address that changed with it. The repository row does the same.
        QTest::newRow("host") << Mutation([](PullRequestFields& f) {
            f.host = u"other"_s;
            f.url = QUrl(u"https://github.com/o/r/pull/1"_s);
        });
        QTest::newRow("repository") << Mutation([](PullRequestFields& f) {
            f.repository = u"o/s"_s;
            f.url = QUrl(u"https://github.com/o/r/pull/1"_s);
        });
        QTest::newRow("url") << Mutation(
            [](PullRequestFields& f) { f.url = QUrl(u"https://github.com/o/r/pull/2"_s); });
        QTest::newRow("author") << Mutation([](PullRequestFields& f) { f.author = u"hubot"_s; });
        QTest::newRow("base repository")
            << Mutation([](PullRequestFields& f) { f.base.repository = u"up/r"_s; });
        QTest::newRow("number") << Mutation([](PullRequestFields& f) { f.number = 2; });
        QTest::newRow("title") << Mutation([](PullRequestFields& f) { f.title = u"Other"_s; });
        QTest::newRow("createdAt")
            << Mutation([](PullRequestFields& f) { f.createdAt = at(9, 0); });
        QTest::newRow("updatedAt")
            << Mutation([](PullRequestFields& f) { f.updatedAt = at(10, 1); });
        QTest::newRow("state") << Mutation(
            [](PullRequestFields& f) { f.state = PullRequestState::closed; });
        QTest::newRow("isDraft") << Mutation([](PullRequestFields& f) { f.isDraft = true; });
        QTest::newRow("mergeability") << Mutation(
            [](PullRequestFields& f) { f.mergeability = PullRequestMergeability::unknown; });
        QTest::newRow("head repository")
            << Mutation([](PullRequestFields& f) { f.head.repository = u"fork/r"_s; });
        QTest::newRow("head name") << Mutation([](PullRequestFields& f) { f.head.name = u"x"_s; });
        QTest::newRow("base name") << Mutation([](PullRequestFields& f) { f.base.name = u"x"_s; });
        // The activity is given explicitly so that it is not derived from the new state, which
        // leaves the review state itself as the field under test.
        QTest::newRow("reviewState") << Mutation([](PullRequestFields& f) {
            f.reviewState = ReviewState::pending;
            f.reviewActivity = ReviewActivity();
        });
        QTest::newRow("reviewActivity flag") << Mutation([](PullRequestFields& f) {
            f.reviewActivity = ReviewActivity(false, false, false, true);
        });
        // Completed and total stay 0 and the failed count alone is 1, so comparing counts by their
        // label, 0/0 in both cases, would not be enough.
        QTest::newRow("reviews failed") << Mutation([](PullRequestFields& f) {
            f.reviews = ProgressCount{0, 0, 1};
        });
        QTest::newRow("checks completed") << Mutation([](PullRequestFields& f) {
            f.checks = ProgressCount{1, 0, 0};
        });
        // A required count of 0 must differ from having none, in the hash too. Hashing an absent
        // value as plain 0 would make this row fail.
        QTest::newRow("required count present")
            << Mutation([](PullRequestFields& f) { f.requiredApprovingReviewCount = 0; });
    }
    void equalityAndHashCoverEveryStoredField() {
        QFETCH(Mutation, change);
        const PullRequest original = makePullRequest({});
        PullRequestFields fields;
        change(fields);
        const PullRequest changed = makePullRequest(fields);
        // Two separately built default records must match first, in value and in hash. Without
        // that, the inequalities below could come from something that varies between builds and
        // would say nothing about the changed field.
        QVERIFY(original == makePullRequest({}));
        QCOMPARE(qHash(original, 7), qHash(makePullRequest({}), 7));
        QVERIFY(original != changed);
        QVERIFY(qHash(original, 7) != qHash(changed, 7));
    }

    void authenticationStatus() {
        // An absent account and an empty account name are two different states, and code showing
        // the account must test the optional before reading the string.
        const auto none = AuthenticationStatus::authenticated(std::nullopt);
        const auto empty = AuthenticationStatus::authenticated(QString());
        QVERIFY(none != empty);
        QVERIFY(none == AuthenticationStatus::authenticated(std::nullopt));
        QCOMPARE(empty.account(), std::optional<QString>(QString()));
        QCOMPARE(none.kind(), AuthenticationStatus::Kind::authenticated);
        QVERIFY(none.message().isEmpty());

        const auto signedOut = AuthenticationStatus::notAuthenticated(u"Run gh auth login."_s);
        QCOMPARE(signedOut.kind(), AuthenticationStatus::Kind::notAuthenticated);
        QCOMPARE(signedOut.message(), u"Run gh auth login."_s);
        QVERIFY(!signedOut.account());
        // The same text under another kind is a different status, and so is the same kind with
        // another text. Both the kind and the message therefore have to enter the comparison.
        QVERIFY(signedOut != AuthenticationStatus::unavailable(u"Run gh auth login."_s));
        QVERIFY(signedOut != AuthenticationStatus::notAuthenticated(u"Other"_s));
    }

    void providerErrorDescriptionIsTheMessage_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << u"gh could not load repositories."_s;
        // Accents, a dash and curly quotes take several bytes each in UTF-8, so this row fails if
        // what() gives the message in another encoding or drops characters.
        QTest::newRow("non-ASCII") << u"gh: échec – “quoted”"_s;
        QTest::newRow("empty") << QString();
    }
    void providerErrorDescriptionIsTheMessage() {
        QFETCH(QString, message);
        try {
            // The throw is unconditional, so the checks in the handler run as long as
            // ProviderError derives from std::exception. Catching by reference keeps the full
            // object, which the dynamic_cast needs to reach message(); a cast to the wrong type
            // would itself throw.
            throw ProviderError(message);
        } catch (const std::exception& error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
            QCOMPARE(dynamic_cast<const ProviderError&>(error).message(), message);
        }
    }

    void repositorySummaryEquality() {
        const RepositorySummary a{u"o/r"_s, u"public"_s, std::nullopt, u"main"_s, false};
        RepositorySummary b = a;
        b.visibility = u"private"_s;
        // The same id does not make two summaries equal: a changed visibility leaves the id alone
        // but must alter equality and hash. Code looking for the same repository compares ids, and
        // code looking for a change compares the whole value.
        QCOMPARE(a.id(), b.id());
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
        RepositorySummary c = a;
        // The language goes from absent to present but empty. Equality and hash must both tell
        // these apart, although neither holds any text.
        c.language = QString();
        QVERIFY(a != c);
        QVERIFY(qHash(a) != qHash(c));
        RepositorySummary d = a;
        d.isArchived = true;
        QVERIFY(a != d);
        QVERIFY(qHash(a) != qHash(d));
    }

private:
    // Checks one word against one enum in both directions: the word must parse to the expected
    // enumerator, and that enumerator must give back exactly the same word. The check macros
    // return from the function they stand in, so by default a failure here ends this helper and
    // the caller goes on to the next enum.
    template <typename T> static void checkWord(const QString& word, int expected) {
        const std::optional<T> value = fromRawValue<T>(word);
        // Any negative number means that the word must be refused. This works as long as no
        // enumerator of the tested types has a negative value.
        if (expected < 0) {
            QVERIFY2(!value, qPrintable(word));
            return;
        }
        // This has to come before the reads below, because dereferencing an empty optional is
        // undefined. The word is passed as the message, so a failure says which text was refused.
        QVERIFY2(value, qPrintable(word));
        QCOMPARE(int(*value), expected);
        QCOMPARE(rawValue(*value), word);
    }
};

// The tests need no window system, so this main function creates a QCoreApplication. As the class
// with Q_OBJECT is defined in a .cpp file, the moc output has to be included after it, under a
// name that matches this source file.
QTEST_GUILESS_MAIN(TestPullRequestRecords)
#include "tst_pull_request_records.moc"
