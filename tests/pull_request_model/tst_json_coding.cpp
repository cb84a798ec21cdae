/*
 * Checks how pull request records and their parts are written as JSON and read back: the exact
 * text, the forms of older records that are still accepted, and the path reported when reading
 * fails. Tests of older or broken records take the complete record from fullRecord(), change
 * single members by dotted path and read the result. Written values are compared either as raw
 * bytes, where member order counts, or after Qt has parsed them, where it does not. Reading
 * failures arrive as DecodingError. In the tables an undefined QJsonValue means that the member is
 * left out, which is distinct from null.
 */
#include "PullRequestFixture.h"

#include "pull_request_model/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// QTest columns and QFETCH go through the meta-type system, which these lines register the types
// with. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PullRequestMergeability)
Q_DECLARE_METATYPE(ReviewActivity)
Q_DECLARE_METATYPE(PullRequest)

namespace {

/// A complete record in the current form, as the cache writes it.
QJsonObject fullRecord() {
    // The optional members are present too, so that tests can take them away, but hasMergeConflict
    // from older records is not. A slip in the text would silently give an empty object, which the
    // required members would then reveal in nearly any read.
    return QJsonDocument::fromJson(
               "{\"id\":{\"provider\":\"github\",\"host\":\"github.com\",\"repository\":\"o/r\","
               "\"number\":42},"
               "\"title\":\"Add stacking\",\"url\":\"https://github.com/o/r/pull/42\","
               "\"author\":\"octocat\",\"createdAt\":\"2026-01-01T09:00:00Z\","
               "\"updatedAt\":\"2026-01-02T10:00:00Z\",\"state\":\"open\",\"isDraft\":false,"
               "\"mergeability\":\"mergeable\","
               "\"head\":{\"repository\":\"o/r\",\"name\":\"feature\"},"
               "\"base\":{\"repository\":\"o/r\",\"name\":\"main\"},"
               "\"reviewState\":\"approved\","
               "\"reviewActivity\":{\"hasApproval\":true,\"hasChangesRequested\":false,"
               "\"hasCommentedReview\":false,\"hasSubmittedReview\":true},"
               "\"reviews\":{\"completed\":1,\"total\":2,\"failed\":0},"
               "\"checks\":{\"completed\":3,\"total\":4,\"failed\":1},"
               "\"requiredApprovingReviewCount\":2}")
        .object();
}

/// Sets (or, with an undefined value, removes) the member at a dotted path.
QJsonObject withMember(QJsonObject object, QStringView path, const QJsonValue& value) {
    // Works down the path one name at a time. For "id.number" the dot is at 2, so the object under
    // "id" is changed by a second call with the path "number". The object is passed by value,
    // which leaves the caller's record untouched.
    const qsizetype dot = path.indexOf(u'.');
    if (dot < 0) {
        if (value.isUndefined())
            object.remove(path.toString());
        else
            object.insert(path.toString(), value);
        return object;
    }
    const QString head = path.first(dot).toString();
    // value() returns a copy of the nested object, so the changed copy has to be inserted again.
    // If the head is missing or is no object, toObject() gives an empty one and the path is
    // created.
    object.insert(head, withMember(object.value(head).toObject(), path.sliced(dot + 1), value));
    return object;
}

// Removing a member that is not there changes nothing and is not reported.
QJsonObject without(const QJsonObject& object, QStringView path) {
    return withMember(object, path, QJsonValue(QJsonValue::Undefined));
}

/// The values' JSON forms as Qt reads what writeJson() writes (its objects sort their keys).
template <typename T> QJsonArray toJsonArray(const QList<T>& values) {
    // Goes through the written text, so the values compared in the tests come from the same writer
    // that produces the bytes.
    JsonWriter writer;
    writeJsonArray(writer, values);
    return QJsonDocument::fromJson(writer.data()).array();
}

// The value is wrapped in an array of one because QJsonDocument holds only an object or an array
// at the top, while the state words are plain strings.
template <typename T> QJsonValue toJson(const T& value) {
    return toJsonArray(QList<T>{value}).at(0);
}

// The raw bytes, for the checks in which member order and the absence of a member in the text
// matter.
QByteArray written(const PullRequest& pullRequest) {
    JsonWriter writer;
    writeJson(writer, pullRequest);
    return writer.data();
}

// The reader starts at this object, so the path in a DecodingError is relative to the record. The
// exception passes through to the caller.
PullRequest readRecord(const QJsonObject& object) {
    return fromJson<PullRequest>(JsonReader(object));
}

using Reader = std::function<void(const JsonReader&)>;

// Turns a type name from a table row into a call of the matching fromJson instantiation, which a
// row could not choose by itself. The read value is thrown away, since the callers only want the
// failure.
Reader readerFor(const QString& type) {
    if (type == u"PullRequest")
        return [](const JsonReader& r) { fromJson<PullRequest>(r); };
    if (type == u"PullRequestID")
        return [](const JsonReader& r) { fromJson<PullRequestID>(r); };
    if (type == u"BranchReference")
        return [](const JsonReader& r) { fromJson<BranchReference>(r); };
    if (type == u"PullRequestState")
        return [](const JsonReader& r) { fromJson<PullRequestState>(r); };
    if (type == u"ReviewState")
        return [](const JsonReader& r) { fromJson<ReviewState>(r); };
    if (type == u"PullRequestMergeability")
        return [](const JsonReader& r) { fromJson<PullRequestMergeability>(r); };
    if (type == u"ReviewActivity")
        return [](const JsonReader& r) { fromJson<ReviewActivity>(r); };
    if (type == u"ProgressCount")
        return [](const JsonReader& r) { fromJson<ProgressCount>(r); };
    if (type == u"RepositorySummary")
        return [](const JsonReader& r) { fromJson<RepositorySummary>(r); };
    if (type == u"ReviewerScope")
        return [](const JsonReader& r) { fromJson<ReviewerScope>(r); };
    // An unknown name gives an empty function, which the test checks before calling it.
    return {};
}

} // namespace

// QTest runs a slot once for each row of the slot with the same name and _data at the end. The
// others run once.
class TestJsonCoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesMembersInOrder() {
        // The record comes from a QJsonObject, which sorts its keys. The order in the expected
        // text below can therefore only come from the writer and not from the input.
        const PullRequest pr = readRecord(fullRecord());
        QCOMPARE(written(pr),
                 "{\"id\":{\"provider\":\"github\",\"host\":\"github.com\",\"repository\":\"o/r\","
                 "\"number\":42},"
                 "\"title\":\"Add stacking\",\"url\":\"https://github.com/o/r/pull/42\","
                 "\"author\":\"octocat\",\"createdAt\":\"2026-01-01T09:00:00Z\","
                 "\"updatedAt\":\"2026-01-02T10:00:00Z\",\"state\":\"open\",\"isDraft\":false,"
                 "\"mergeability\":\"mergeable\","
                 "\"head\":{\"repository\":\"o/r\",\"name\":\"feature\"},"
                 "\"base\":{\"repository\":\"o/r\",\"name\":\"main\"},"
                 "\"reviewState\":\"approved\","
                 "\"reviewActivity\":{\"hasApproval\":true,\"hasChangesRequested\":false,"
                 "\"hasCommentedReview\":false,\"hasSubmittedReview\":true},"
                 "\"reviews\":{\"completed\":1,\"total\":2,\"failed\":0},"
                 "\"checks\":{\"completed\":3,\"total\":4,\"failed\":1},"
                 "\"requiredApprovingReviewCount\":2}"_ba);
        // The value form holds the same members.
        QCOMPARE(toJson(pr), QJsonValue(fullRecord()));
    }

    // The fixture's defaults leave createdAt and the required review count unset. Unset members
    // must be missing from the text, not written as null, and read back as unset.
    void absentOptionalsAreLeftOut() {
        const PullRequest pr = makePullRequest({});
        QVERIFY(!pr.createdAt());
        const QByteArray text = written(pr);
        QVERIFY(!text.contains("createdAt"));
        QVERIFY(!text.contains("requiredApprovingReviewCount"));
        // The conflict flag of older records is accepted when reading but not written;
        // mergeability takes its place.
        QVERIFY(!text.contains("hasMergeConflict"));
        QVERIFY(!text.contains("null"));
        const QJsonObject object = toJson(pr).toObject();
        QVERIFY(!object.contains(u"createdAt"_s));
        QVERIFY(!object.contains(u"requiredApprovingReviewCount"_s));
        const PullRequest back = fromJson<PullRequest>(JsonReader::parse(text));
        QVERIFY(!back.createdAt());
        QVERIFY(!back.requiredApprovingReviewCount());
        QCOMPARE(back, pr);
    }

    void roundTrip_data() {
        QTest::addColumn<PullRequest>("pullRequest");
        QTest::newRow("defaults") << makePullRequest({});
        // Picks values that are easily lost: a negative number, quotes, backslash, newline and an
        // emoji that needs a surrogate pair in the title, and a bar in a branch name. The required
        // count of 0 must come back as 0 and not as absent.
        QTest::newRow("everything set")
            << makePullRequest({.host = u"ghe.example.com"_s,
                                .repository = u"owner/repo"_s,
                                .number = -7,
                                .title = u"Quotes \" and \\ and \n and ✓ 😀"_s,
                                .updatedAt = at(23, 59, 59),
                                .createdAt = at(0, 0, 1),
                                .state = PullRequestState::merged,
                                .isDraft = true,
                                .mergeability = PullRequestMergeability::unknown,
                                .head = {u"fork/repo"_s, u"feature/x"_s},
                                .base = {u"owner/repo"_s, u"release|1"_s},
                                .reviewState = ReviewState::commented,
                                .reviews = {2, 5, 0},
                                .checks = {7, 9, 2},
                                .reviewActivity = ReviewActivity(true, true, true, true),
                                .requiredApprovingReviewCount = 0});
        QTest::newRow("closed, conflicting, changes requested")
            << makePullRequest({.state = PullRequestState::closed,
                                .mergeability = PullRequestMergeability::conflicting,
                                .reviewState = ReviewState::changesRequested});
    }
    void roundTrip() {
        QFETCH(PullRequest, pullRequest);
        // Two ways back: the written bytes parsed by JsonReader, and the value as Qt parsed it.
        // Both have to give an equal record.
        QCOMPARE(fromJson<PullRequest>(JsonReader::parse(written(pullRequest))), pullRequest);
        QCOMPARE(fromJson<PullRequest>(toJson(pullRequest)), pullRequest);
    }

    // The offset of -3600 seconds puts 12:30:15.987 at 13:30:15.987 UTC. The fraction is cut and
    // not rounded, which would give second 16, so a time with milliseconds does not survive a
    // round trip unchanged.
    void datesAreWrittenInUtcWholeSeconds() {
        const PullRequest pr =
            makePullRequest({.updatedAt = QDateTime(QDate(2026, 1, 2), QTime(12, 30, 15, 987),
                                                    Qt::OffsetFromUTC, -3600)});
        QVERIFY(written(pr).contains("\"updatedAt\":\"2026-01-02T13:30:15Z\""));
        const PullRequest back = fromJson<PullRequest>(JsonReader::parse(written(pr)));
        QCOMPARE(back.updatedAt(), QDateTime(QDate(2026, 1, 2), QTime(13, 30, 15), Qt::UTC));
    }

    void readsDatesWithOffsetsAndFractions() {
        // 12:00 at two hours ahead of UTC is 10:00 UTC. The 250 milliseconds are kept when
        // reading, although writing drops them.
        QJsonObject object =
            withMember(fullRecord(), u"updatedAt", u"2026-01-02T12:00:00.250+02:00"_s);
        QCOMPARE(readRecord(object).updatedAt(),
                 QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0, 250), Qt::UTC));
    }

    // Older records had a Boolean conflict flag in place of mergeability. The rows fix which
    // member counts when one, both or neither is present.
    void mergeabilityOfOlderRecords_data() {
        QTest::addColumn<QJsonValue>("mergeability"); // undefined: member absent
        QTest::addColumn<QJsonValue>("hasMergeConflict");
        QTest::addColumn<PullRequestMergeability>("expected");
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("neither") << absent << absent << PullRequestMergeability::unknown;
        // No conflict becomes unknown and not mergeable: only a flag of true carries enough to
        // settle the newer value.
        QTest::newRow("no conflict")
            << absent << QJsonValue(false) << PullRequestMergeability::unknown;
        QTest::newRow("conflict") << absent << QJsonValue(true)
                                  << PullRequestMergeability::conflicting;
        // A null mergeability counts as absent, so the older flag is still consulted.
        QTest::newRow("null mergeability, conflict")
            << QJsonValue(QJsonValue::Null) << QJsonValue(true)
            << PullRequestMergeability::conflicting;
        QTest::newRow("null conflict")
            << absent << QJsonValue(QJsonValue::Null) << PullRequestMergeability::unknown;
        QTest::newRow("mergeability wins")
            << QJsonValue(u"mergeable"_s) << QJsonValue(true) << PullRequestMergeability::mergeable;
        // With a usable mergeability the older flag is not even checked for its type. Without it
        // the same text would be an error, as olderConflictFlagMustBeBoolean() shows.
        QTest::newRow("mergeability present, odd conflict ignored")
            << QJsonValue(u"unknown"_s) << QJsonValue(u"yes"_s) << PullRequestMergeability::unknown;
    }
    void mergeabilityOfOlderRecords() {
        QFETCH(QJsonValue, mergeability);
        QFETCH(QJsonValue, hasMergeConflict);
        QFETCH(PullRequestMergeability, expected);
        QJsonObject object = withMember(fullRecord(), u"mergeability", mergeability);
        // The complete record has no conflict flag, so an undefined value leaves it without one.
        object = withMember(object, u"hasMergeConflict", hasMergeConflict);
        QCOMPARE(readRecord(object).mergeability(), expected);
    }

    // Records without stored activity have it derived from the review state and the number of
    // completed reviews. Stored activity is taken as it is, apart from one correction for the
    // state commented. Mind that the constructor takes submitted before commented, while the JSON
    // form has them the other way round.
    void reviewActivityOfOlderRecords_data() {
        QTest::addColumn<QString>("reviewState");
        QTest::addColumn<int>("completed");
        QTest::addColumn<QJsonValue>("activity"); // undefined: member absent
        // approval, changes requested, submitted, commented
        QTest::addColumn<ReviewActivity>("expected");
        const QJsonValue absent(QJsonValue::Undefined);
        // The state pending says nothing about submissions, but two completed reviews do, so only
        // the submitted flag is set.
        QTest::newRow("pending, 2 reviewed")
            << u"pending"_s << 2 << absent << ReviewActivity(false, false, true, false);
        // An approval implies a submitted review, even with a completed count of 0.
        QTest::newRow("approved, none reviewed")
            << u"approved"_s << 0 << absent << ReviewActivity(true, false, true, false);
        QTest::newRow("null activity derived")
            << u"changesRequested"_s << 0 << QJsonValue(QJsonValue::Null)
            << ReviewActivity(false, true, true, false);
        QTest::newRow("none, nothing")
            << u"none"_s << 0 << absent << ReviewActivity(false, false, false, false);
        QTest::newRow("commented, derived")
            << u"commented"_s << 0 << absent << ReviewActivity(false, false, true, true);
        const QJsonObject notCommented{{u"hasApproval"_s, false},
                                       {u"hasChangesRequested"_s, false},
                                       {u"hasCommentedReview"_s, false},
                                       {u"hasSubmittedReview"_s, false}};
        // The state commented turns on the commented flag and nothing else: the submitted flag
        // stays false as stored, whereas the derived form in the row before sets both.
        QTest::newRow("commented corrects a stored false")
            << u"commented"_s << 0 << QJsonValue(notCommented)
            << ReviewActivity(false, false, false, true);
        QJsonObject lacking = notCommented;
        lacking.remove(u"hasCommentedReview"_s);
        QTest::newRow("commented corrects a missing flag")
            << u"commented"_s << 0 << QJsonValue(lacking)
            << ReviewActivity(false, false, false, true);
        // hasCommentedReview is the one flag that may be missing from stored activity. The state
        // approved does not switch on the approval flag here, because stored activity is present.
        QTest::newRow("missing flag is false otherwise")
            << u"approved"_s << 0 << QJsonValue(lacking)
            << ReviewActivity(false, false, false, false);
        // Neither the state approved nor three completed reviews override the stored flags.
        QTest::newRow("stored activity kept as is")
            << u"approved"_s << 3 << QJsonValue(notCommented)
            << ReviewActivity(false, false, false, false);
    }
    void reviewActivityOfOlderRecords() {
        QFETCH(QString, reviewState);
        QFETCH(int, completed);
        QFETCH(QJsonValue, activity);
        QFETCH(ReviewActivity, expected);
        QJsonObject object = withMember(fullRecord(), u"reviewState", reviewState);
        // The complete record has a total of 2, so the row with 3 completed also shows that
        // reading does not compare the two counts.
        object = withMember(object, u"reviews.completed", completed);
        // The complete record carries its own activity, so it has to be replaced or removed for
        // each row; otherwise nothing would be derived.
        object = withMember(object, u"reviewActivity", activity);
        QCOMPARE(readRecord(object).reviewActivity(), expected);
    }

    void nullOptionalsReadAsAbsent() {
        QJsonObject object = withMember(fullRecord(), u"createdAt", QJsonValue::Null);
        object = withMember(object, u"requiredApprovingReviewCount", QJsonValue::Null);
        const PullRequest pr = readRecord(object);
        QVERIFY(!pr.createdAt());
        QVERIFY(!pr.requiredApprovingReviewCount());
        const PullRequest absent = readRecord(
            without(without(fullRecord(), u"createdAt"), u"requiredApprovingReviewCount"));
        // Compares whole records, so a null that left a trace in some other member would show as
        // well.
        QCOMPARE(pr, absent);
    }

    // The member column says what to change and the path column where the error must be reported.
    // They are the same in these rows, since the fault is found at the member itself and not at
    // its parent.
    void recordReadingFails_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the member
        QTest::addColumn<QString>("path");
        const QJsonValue remove(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        // Members not listed may be absent: createdAt, mergeability, requiredApprovingReviewCount,
        // reviewActivity as a whole with its commented flag, and the failed counts. The three
        // activity flags listed are required only once the activity object is there.
        const QStringList required{u"id"_s,
                                   u"id.provider"_s,
                                   u"id.host"_s,
                                   u"id.repository"_s,
                                   u"id.number"_s,
                                   u"title"_s,
                                   u"url"_s,
                                   u"author"_s,
                                   u"updatedAt"_s,
                                   u"state"_s,
                                   u"isDraft"_s,
                                   u"head"_s,
                                   u"head.repository"_s,
                                   u"head.name"_s,
                                   u"base"_s,
                                   u"base.repository"_s,
                                   u"base.name"_s,
                                   u"reviewState"_s,
                                   u"reviews"_s,
                                   u"reviews.completed"_s,
                                   u"reviews.total"_s,
                                   u"checks"_s,
                                   u"checks.completed"_s,
                                   u"checks.total"_s,
                                   u"reviewActivity.hasApproval"_s,
                                   u"reviewActivity.hasChangesRequested"_s,
                                   u"reviewActivity.hasSubmittedReview"_s};
        for (const QString& member : required) {
            // Each of the 27 names gives two rows, because null must fail just like a missing
            // member where no default exists.
            QTest::addRow("missing %s", qPrintable(member)) << member << remove << member;
            QTest::addRow("null %s", qPrintable(member)) << member << null << member;
        }
        QTest::newRow("title is a number") << u"title"_s << QJsonValue(5) << u"title"_s;
        QTest::newRow("author is an array")
            << u"author"_s << QJsonValue(QJsonArray{}) << u"author"_s;
        QTest::newRow("number is a string")
            << u"id.number"_s << QJsonValue(u"42"_s) << u"id.number"_s;
        // 4.5 is an error and is not cut to 4.
        QTest::newRow("number has a fraction")
            << u"id.number"_s << QJsonValue(4.5) << u"id.number"_s;
        QTest::newRow("id is a string") << u"id"_s << QJsonValue(u"github|h|o/r|1"_s) << u"id"_s;
        QTest::newRow("isDraft is a string")
            << u"isDraft"_s << QJsonValue(u"true"_s) << u"isDraft"_s;
        QTest::newRow("isDraft is a number") << u"isDraft"_s << QJsonValue(0) << u"isDraft"_s;
        // The state words are matched exactly, including case.
        QTest::newRow("state capitalised") << u"state"_s << QJsonValue(u"Open"_s) << u"state"_s;
        QTest::newRow("state is a number") << u"state"_s << QJsonValue(0) << u"state"_s;
        QTest::newRow("review state spelt otherwise")
            << u"reviewState"_s << QJsonValue(u"changes_requested"_s) << u"reviewState"_s;
        QTest::newRow("unknown mergeability word")
            << u"mergeability"_s << QJsonValue(u"clean"_s) << u"mergeability"_s;
        QTest::newRow("mergeability is a Boolean")
            << u"mergeability"_s << QJsonValue(true) << u"mergeability"_s;
        QTest::newRow("url is not an address")
            << u"url"_s << QJsonValue(u"not a url"_s) << u"url"_s;
        // An address without scheme and host is refused, even though QUrl can hold relative ones.
        QTest::newRow("url is relative") << u"url"_s << QJsonValue(u"/o/r/pull/42"_s) << u"url"_s;
        QTest::newRow("url is empty") << u"url"_s << QJsonValue(u""_s) << u"url"_s;
        QTest::newRow("url is a number") << u"url"_s << QJsonValue(1) << u"url"_s;
        // Without a zone the moment would depend on the machine that reads the record, so the text
        // is refused and not taken as UTC or local time.
        QTest::newRow("updatedAt without zone")
            << u"updatedAt"_s << QJsonValue(u"2026-01-02T10:00:00"_s) << u"updatedAt"_s;
        QTest::newRow("updatedAt as seconds")
            << u"updatedAt"_s << QJsonValue(1767348000) << u"updatedAt"_s;
        // An optional member may be absent or null, but once it has a value, that value must be
        // well formed.
        QTest::newRow("createdAt malformed")
            << u"createdAt"_s << QJsonValue(u"yesterday"_s) << u"createdAt"_s;
        QTest::newRow("required count is a string")
            << u"requiredApprovingReviewCount"_s << QJsonValue(u"2"_s)
            << u"requiredApprovingReviewCount"_s;
        QTest::newRow("required count has a fraction")
            << u"requiredApprovingReviewCount"_s << QJsonValue(1.5)
            << u"requiredApprovingReviewCount"_s;
        QTest::newRow("activity is an array")
            << u"reviewActivity"_s << QJsonValue(QJsonArray{true}) << u"reviewActivity"_s;
        QTest::newRow("activity flag is a string")
            << u"reviewActivity.hasCommentedReview"_s << QJsonValue(u"no"_s)
            << u"reviewActivity.hasCommentedReview"_s;
        // The failed count may be left out, but text in its place is an error and does not fall
        // back to 0.
        QTest::newRow("failed is a string")
            << u"checks.failed"_s << QJsonValue(u"0"_s) << u"checks.failed"_s;
        QTest::newRow("head is a string") << u"head"_s << QJsonValue(u"feature"_s) << u"head"_s;
    }
    void recordReadingFails() {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(QString, path);
        const QJsonObject object = withMember(fullRecord(), member, value);
        // Proves that the edit had an effect. A misspelt path in a removal row would otherwise
        // leave a valid record.
        QVERIFY(object != fullRecord());
        // Inside a document, the path starts at the document's root.
        const QJsonObject document{
            {u"pullRequests"_s, QJsonArray{fullRecord(), fullRecord(), object}}};
        QList<PullRequest> read;
        try {
            read =
                fromJsonArray<PullRequest>(JsonReader(document).requiredArray(u"pullRequests"_s));
            // Reached only when no exception was thrown.
            QFAIL("the bad record was read");
        } catch (const DecodingError& error) {
            QCOMPARE(error.path(), u"pullRequests[2]."_s + path);
        }
        // The exception leaves before the assignment, so one bad record fails the whole list and
        // the two good ones are not handed out.
        QVERIFY(read.isEmpty());
    }

    void olderConflictFlagMustBeBoolean_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("string") << QJsonValue(u"true"_s);
        QTest::newRow("number") << QJsonValue(1);
        QTest::newRow("object") << QJsonValue(QJsonObject{});
    }
    void olderConflictFlagMustBeBoolean() {
        QFETCH(QJsonValue, value);
        // Mergeability has to go first: while it is present the older flag is ignored and no value
        // of it could fail.
        const QJsonObject object =
            withMember(without(fullRecord(), u"mergeability"), u"hasMergeConflict", value);
        try {
            readRecord(object);
            QFAIL("a non-Boolean conflict flag was read");
        } catch (const DecodingError& error) {
            QCOMPARE(error.path(), u"hasMergeConflict"_s);
        }
    }

    // Covers each reader by itself, without a pull request around it. All inputs sit under the
    // member v, so an error in the value itself has the path v and one in a member has v and the
    // member's name.
    void readersRejectBadInput_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("json"); // wrapped as {"v": json}
        QTest::addColumn<QString>("path");
        QTest::newRow("id: not an object") << u"PullRequestID"_s << "[]"_ba << u"v"_s;
        QTest::newRow("id: number missing")
            << u"PullRequestID"_s << "{\"provider\":\"g\",\"host\":\"h\",\"repository\":\"r\"}"_ba
            << u"v.number"_s;
        // 1e19 is a whole number but exceeds the largest qint64, about 9.22e18. It has to fail and
        // must not wrap or be clamped.
        QTest::newRow("id: number too large")
            << u"PullRequestID"_s
            << "{\"provider\":\"g\",\"host\":\"h\",\"repository\":\"r\",\"number\":1e19}"_ba
            << u"v.number"_s;
        QTest::newRow("branch: name missing")
            << u"BranchReference"_s << "{\"repository\":\"o/r\"}"_ba << u"v.name"_s;
        QTest::newRow("branch: repository a number")
            << u"BranchReference"_s << "{\"repository\":1,\"name\":\"x\"}"_ba << u"v.repository"_s;
        QTest::newRow("state: Open") << u"PullRequestState"_s << "\"Open\""_ba << u"v"_s;
        QTest::newRow("state: object") << u"PullRequestState"_s << "{}"_ba << u"v"_s;
        QTest::newRow("review: APPROVED") << u"ReviewState"_s << "\"APPROVED\""_ba << u"v"_s;
        // For the word itself null is an error. That null passes as absent inside a pull request
        // is the doing of the record's reader.
        QTest::newRow("mergeability: null") << u"PullRequestMergeability"_s << "null"_ba << u"v"_s;
        QTest::newRow("mergeability: other word")
            << u"PullRequestMergeability"_s << "\"dirty\""_ba << u"v"_s;
        QTest::newRow("activity: submitted missing")
            << u"ReviewActivity"_s << "{\"hasApproval\":true,\"hasChangesRequested\":false}"_ba
            << u"v.hasSubmittedReview"_s;
        QTest::newRow("activity: approval a number")
            << u"ReviewActivity"_s
            << "{\"hasApproval\":1,\"hasChangesRequested\":false,\"hasSubmittedReview\":true}"_ba
            << u"v.hasApproval"_s;
        QTest::newRow("count: total missing")
            << u"ProgressCount"_s << "{\"completed\":1}"_ba << u"v.total"_s;
        QTest::newRow("count: completed a string")
            << u"ProgressCount"_s << "{\"completed\":\"1\",\"total\":2}"_ba << u"v.completed"_s;
        QTest::newRow("count: failed a fraction")
            << u"ProgressCount"_s << "{\"completed\":1,\"total\":2,\"failed\":0.5}"_ba
            << u"v.failed"_s;
        QTest::newRow("repository: fullName missing")
            << u"RepositorySummary"_s << "{\"isArchived\":true}"_ba << u"v.fullName"_s;
        QTest::newRow("repository: isArchived a string")
            << u"RepositorySummary"_s << "{\"fullName\":\"o/r\",\"isArchived\":\"no\"}"_ba
            << u"v.isArchived"_s;
        QTest::newRow("repository: visibility a Boolean")
            << u"RepositorySummary"_s << "{\"fullName\":\"o/r\",\"visibility\":false}"_ba
            << u"v.visibility"_s;
        QTest::newRow("repository: language a number")
            << u"RepositorySummary"_s << "{\"fullName\":\"o/r\",\"language\":3}"_ba
            << u"v.language"_s;
        QTest::newRow("repository: defaultBranch an object")
            << u"RepositorySummary"_s << "{\"fullName\":\"o/r\",\"defaultBranch\":{}}"_ba
            << u"v.defaultBranch"_s;
        QTest::newRow("scope: Myself") << u"ReviewerScope"_s << "\"Myself\""_ba << u"v"_s;
        QTest::newRow("scope: number") << u"ReviewerScope"_s << "0"_ba << u"v"_s;
        // With everything missing, the error names id, the first member of the record.
        QTest::newRow("pull request: empty object") << u"PullRequest"_s << "{}"_ba << u"v.id"_s;
        QTest::newRow("pull request: array") << u"PullRequest"_s << "[]"_ba << u"v"_s;
    }
    void readersRejectBadInput() {
        QFETCH(QString, type);
        QFETCH(QByteArray, json);
        QFETCH(QString, path);
        const Reader read = readerFor(type);
        // Catches a type name in the table that readerFor() does not know; calling an empty
        // std::function would throw.
        QVERIFY(read);
        const JsonReader root = JsonReader::parse("{\"v\":" + json + "}");
        try {
            // member() keeps the path from the root, which is where the leading v in the expected
            // paths comes from.
            read(root.member(u"v"_s));
            QFAIL("bad input was read");
        } catch (const DecodingError& error) {
            QCOMPARE(error.path(), path);
        }
    }

    void smallRecordsRead_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ProgressCount>("count");
        // Three failed out of a total of two is accepted: the reader checks types and does not
        // compare the counts with each other.
        QTest::newRow("all three")
            << "{\"completed\":1,\"total\":2,\"failed\":3}"_ba << ProgressCount{1, 2, 3};
        QTest::newRow("failed absent")
            << "{\"completed\":1,\"total\":2}"_ba << ProgressCount{1, 2, 0};
        // Absent and null both give a failed count of 0.
        QTest::newRow("failed null")
            << "{\"completed\":1,\"total\":2,\"failed\":null}"_ba << ProgressCount{1, 2, 0};
        // Members the reader does not know are skipped, so records with additional members still
        // read.
        QTest::newRow("extra members ignored")
            << "{\"completed\":0,\"total\":0,\"x\":\"y\"}"_ba << ProgressCount{0, 0, 0};
    }
    void smallRecordsRead() {
        QFETCH(QByteArray, json);
        QFETCH(ProgressCount, count);
        QCOMPARE(fromJson<ProgressCount>(JsonReader::parse(json)), count);
    }

    void reviewActivityForm() {
        // The arguments are approval, changes requested, submitted, commented. The third one,
        // true, therefore appears last in the text and the fourth, false, before it.
        const ReviewActivity activity(true, false, true, false);
        JsonWriter writer;
        writeJson(writer, activity);
        QCOMPARE(writer.data(), "{\"hasApproval\":true,\"hasChangesRequested\":false,"
                                "\"hasCommentedReview\":false,\"hasSubmittedReview\":true}"_ba);
        QCOMPARE(fromJson<ReviewActivity>(JsonReader::parse(writer.data())), activity);
        // Read alone, with no review state at hand to correct it, the missing commented flag is
        // simply false.
        const ReviewActivity lacking = fromJson<ReviewActivity>(JsonReader::parse(
            "{\"hasApproval\":false,\"hasChangesRequested\":true,\"hasSubmittedReview\":true}"));
        QCOMPARE(lacking, ReviewActivity(false, true, true, false));
    }

    void repositorySummaryForm() {
        // Only fullName is required. The three texts stay unset and isArchived falls back to
        // false.
        const RepositorySummary minimal =
            fromJson<RepositorySummary>(JsonReader::parse("{\"fullName\":\"o/r\"}"));
        QCOMPARE(minimal,
                 (RepositorySummary{u"o/r"_s, std::nullopt, std::nullopt, std::nullopt, false}));
        JsonWriter writer;
        writeJson(writer, minimal);
        // The unset texts are left out, but isArchived is written even when false, so reading the
        // minimal form and writing it again makes the text longer.
        QCOMPARE(writer.data(), "{\"fullName\":\"o/r\",\"isArchived\":false}"_ba);
        QCOMPARE(toJson(minimal),
                 QJsonValue(QJsonObject{{u"fullName"_s, u"o/r"_s}, {u"isArchived"_s, false}}));

        // The texts are kept as given, capitals included; unlike the state words, visibility is
        // not limited to a fixed set by these checks.
        const RepositorySummary full{u"o/r"_s, u"PRIVATE"_s, u"C++"_s, u"trunk"_s, true};
        JsonWriter fullWriter;
        writeJson(fullWriter, full);
        QCOMPARE(fullWriter.data(), "{\"fullName\":\"o/r\",\"visibility\":\"PRIVATE\","
                                    "\"language\":\"C++\",\"defaultBranch\":\"trunk\","
                                    "\"isArchived\":true}"_ba);
        QCOMPARE(fromJson<RepositorySummary>(JsonReader::parse(fullWriter.data())), full);
        QCOMPARE(fromJson<RepositorySummary>(toJson(full)), full);

        // A list of both forms shows that the unset members of one element do not take values from
        // its neighbour.
        const QList<RepositorySummary> list{minimal, full};
        JsonWriter listWriter;
        writeJsonArray(listWriter, list);
        QCOMPARE(fromJsonArray<RepositorySummary>(JsonReader::parse(listWriter.data())), list);
        // The same list as a Qt array, which the reader takes as its root without any surrounding
        // object.
        QCOMPARE(fromJsonArray<RepositorySummary>(JsonReader(toJsonArray(list))), list);
    }

    void stateWordForms() {
        QCOMPARE(toJson(ReviewerScope::myself), QJsonValue(u"myself"_s));
        // A bare QJsonValue serves as the root here, so a single word can be read without a
        // document around it.
        QCOMPARE(fromJson<ReviewerScope>(QJsonValue(u"any"_s)), ReviewerScope::any);
        QCOMPARE(toJson(ReviewState::changesRequested), QJsonValue(u"changesRequested"_s));
        QCOMPARE(toJson(PullRequestMergeability::conflicting), QJsonValue(u"conflicting"_s));
        QCOMPARE(fromJson<PullRequestState>(QJsonValue(u"merged"_s)), PullRequestState::merged);
        JsonWriter writer;
        // The words need a container to form a complete document. The comma between them comes
        // from the writer, since neither call here writes one.
        writer.beginArray();
        writeJson(writer, PullRequestState::closed);
        writeJson(writer, ReviewerScope::any);
        writer.endArray();
        QCOMPARE(writer.data(), "[\"closed\",\"any\"]"_ba);
    }
};

QTEST_GUILESS_MAIN(TestJsonCoding)
#include "tst_json_coding.moc"
