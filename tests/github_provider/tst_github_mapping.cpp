// The mapping of search results to pull-request records, the reduction of check contexts,
// and the strict reading of gh's replies, driven by small JSON nodes.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"
#include "pull_request_model/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

using CheckContext = GitHubProvider::CheckContext;
using Node = GitHubProvider::Node;

namespace {

/// Reads one record, as a reply's reader would, from `value` written out as JSON.
template <typename Record>
Record readRecord(const QJsonValue& value, const QString& rootPath = {}) {
    // A QJsonDocument holds an object or an array at its top, so the value is written as one of
    // these. Anything that is neither, such as a number, turns into an empty object in toObject()
    // and is read as {}.
    const QByteArray json = value.isArray() ? QJsonDocument(value.toArray()).toJson()
                                            : QJsonDocument(value.toObject()).toJson();
    // The value goes through text and the same JsonReader and read() path as a reply, so types and
    // required members are checked here too. A DecodingError is not caught and leaves the helper.
    return Record::read(JsonReader::parse(json, rootPath));
}

// Faulty test data stops the whole run through qFatal, so that a typo in a row is not taken for a
// mapping that failed. Used for overrides and base refs; rows about malformed replies pass their
// bytes straight to decode() instead.
QJsonValue parseJson(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s in %s", qPrintable(error.errorString()), text.constData());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

/// A pull-request node with every required member, changed by `overrides`: a member set to
/// null there is removed, any other value replaces or adds the member.
Node nodeWith(const QByteArray& overrides) {
    // The optional members are left out on purpose: rows that override nothing rely on state,
    // mergeable, author, createdAt, headRepository and baseRepository being absent. The values
    // here, such as number 7, o/r, main and topic, are repeated in the expectations of
    // copiedFields and branches, so change them together.
    QJsonObject node{
        {u"number"_s, 7},
        {u"title"_s, u"Tidy the parser"_s},
        {u"url"_s, u"https://github.com/o/r/pull/7"_s},
        {u"updatedAt"_s, u"2024-05-02T12:00:00Z"_s},
        {u"repository"_s, QJsonObject{{u"nameWithOwner"_s, u"o/r"_s}}},
        {u"baseRefName"_s, u"main"_s},
        {u"headRefName"_s, u"topic"_s},
    };
    // An array in the overrides would become an empty object here and change nothing, so callers
    // must pass an object.
    const QJsonObject changes = parseJson(overrides).toObject();
    // Changes work on whole top-level members and nothing is merged: {"repository":{}} replaces
    // the repository and with it loses nameWithOwner.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        // Only a null at the top level removes a member. A nested one is kept, so
        // {"commits":{"nodes":[{"commit":{"statusCheckRollup":null}}]}} still reaches the reader
        // as a null rollup.
        if (it.value().isNull())
            node.remove(it.key());
        else
            node.insert(it.key(), it.value());
    }
    return readRecord<Node>(node, u"node"_s);
}

// For tests that look at the fields of a record and need one to exist. Tests of whether a node
// maps at all call makePullRequest themselves, since an empty result ends the run here.
PullRequest mapped(const QByteArray& overrides,
                   std::optional<qint64> requiredReviews = std::nullopt) {
    // The review count is an argument and not part of the node, so a row can't set it through its
    // overrides.
    const std::optional<PullRequest> pullRequest =
        GitHubProvider::makePullRequest(nodeWith(overrides), u"github.com"_s, requiredReviews);
    if (!pullRequest)
        qFatal("node did not map: %s", overrides.constData());
    return *pullRequest;
}

// Expects a complete JSON array, brackets included, and splices it in unchecked; parseJson in
// nodeWith is what stops on a bad one. The closing text ends the contexts, the rollup, the commit
// and its list entry, then the list, the commits member and the outer object.
QByteArray withContexts(const QByteArray& contexts) {
    return R"({"commits":{"nodes":[{"commit":{"statusCheckRollup":{"contexts":{"nodes":)" +
           contexts + "}}}}]}}";
}

// The text goes straight to JsonReader without a detour through QJsonValue, so large integers
// arrive as they were written, which the 64-bit row of isNewer needs. Elements keep their order,
// and isNewer relies on it to tell self from other.
QList<CheckContext> contextsFrom(const QByteArray& json) {
    return JsonReader::parse(json, u"contexts"_s).mapElements(CheckContext::read);
}

// Flags are joined in a fixed order: approval, changes, commented, submitted. Expected texts must
// follow that order, whatever the order of the reviews; with no flag set the text is empty.
QString activityText(const ReviewActivity& activity) {
    QStringList flags;
    if (activity.hasApproval)
        flags.append(u"approval"_s);
    if (activity.hasChangesRequested)
        flags.append(u"changes"_s);
    if (activity.hasCommentedReview)
        flags.append(u"commented"_s);
    if (activity.hasSubmittedReview)
        flags.append(u"submitted"_s);
    return flags.join(u',');
}

// Gives completed/total/failed, so "3/7/3" means 3 completed and 3 failed out of 7, with 1 that is
// neither. Having all three in one string lets a failing row show the whole count.
QString countText(const ProgressCount& count) {
    return u"%1/%2/%3"_s.arg(count.completed).arg(count.total).arg(count.failed);
}

// Letting QJsonDocument write the text means that values with a newline or a backslash, as in the
// repository names, are escaped correctly.
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

/// Thirty requested users, listed twice, and a team; latest reviews by reviewer-20 to
/// reviewer-49, every third of them dismissed: 51 participants, 20 of them completed.
QByteArray manyReviewers() {
    QJsonArray requests;
    // The second pass repeats the same thirty logins, so a count that did not drop duplicates
    // would come out above 51.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 30; ++i)
            requests.append(QJsonObject{
                {u"requestedReviewer"_s, QJsonObject{{u"login"_s, u"reviewer-%1"_s.arg(i)}}}});
    }
    // A team has a name and no login. It adds the one participant that brings 50 distinct logins
    // to 51.
    requests.append(QJsonObject{{u"requestedReviewer"_s, QJsonObject{{u"name"_s, u"core"_s}}}});
    QJsonArray reviews;
    // Logins 20 to 29 are both requested and reviewed, so the union with requests 0 to 29 is 0 to
    // 49, which is 50 logins. The multiples of 3 from 21 to 48 are ten dismissed reviews, leaving
    // 30 - 10 = 20 completed.
    for (int i = 20; i < 50; ++i)
        reviews.append(
            QJsonObject{{u"state"_s, i % 3 == 0 ? u"DISMISSED"_s : u"APPROVED"_s},
                        {u"author"_s, QJsonObject{{u"login"_s, u"reviewer-%1"_s.arg(i)}}}});
    return compact(QJsonObject{{u"reviewRequests"_s, QJsonObject{{u"nodes"_s, requests}}},
                               {u"latestReviews"_s, QJsonObject{{u"nodes"_s, reviews}}}});
}

/// Sixty checks of one app and workflow, then forty re-runs: for checks 0 to 19 a newer
/// success after an older failure, for checks 20 to 39 an older failure after a newer
/// success. Every check's newest run succeeded.
QByteArray manyChecks() {
    // App, workflow path and type are the same for all runs, so the name alone tells the checks
    // apart. The run attempt is always 1 and the workflow run has no id, which leaves the check's
    // own database id to decide which run is newer.
    const auto run = [](int check, qint64 id, const QString& conclusion) {
        return QJsonObject{
            {u"__typename"_s, u"CheckRun"_s},
            {u"name"_s, u"build (shard %1)"_s.arg(check)},
            {u"conclusion"_s, conclusion},
            {u"databaseId"_s, id},
            {u"checkSuite"_s,
             QJsonObject{{u"app"_s, QJsonObject{{u"id"_s, u"A"_s}}},
                         {u"workflowRun"_s,
                          QJsonObject{{u"runAttempt"_s, 1},
                                      {u"file"_s, QJsonObject{{u"path"_s, u"ci.yml"_s}}}}}}},
        };
    };
    QJsonArray contexts;
    // These get the ids 1000 to 1059, and the first twenty fail. Without the re-runs below, the
    // count would be 40/60/20.
    for (int check = 0; check < 60; ++check)
        contexts.append(run(check, 1000 + check, check < 20 ? u"FAILURE"_s : u"SUCCESS"_s));
    // Check 5 gets id 2005 with a success against its failure 1005; check 25 gets id 25 with a
    // failure against its success 1025. The second half comes later in the list but is older, so
    // taking the last entry instead of the highest id would leave twenty failures.
    for (int check = 0; check < 40; ++check)
        contexts.append(check < 20 ? run(check, 2000 + check, u"SUCCESS"_s)
                                   : run(check, check, u"FAILURE"_s));
    // The top level is an array, which compact() does not take.
    return QJsonDocument(contexts).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test but fills the
// table for the slot of the same name, which then runs once for each row. QFETCH looks columns up
// by name and type, and the values of a row must follow the order of the addColumn calls. The
// class holds no fields, so no row depends on another.
class TestGitHubMapping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requiredMembers_data() {
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<bool>("maps");

        QTest::newRow("all required present") << QByteArray("{}") << true;
        // Takes the required members away one at a time, as in {"title":null}, so a row that fails
        // names the member whose check was lost.
        for (const char* member :
             {"number", "title", "url", "updatedAt", "repository", "baseRefName", "headRefName"})
            QTest::addRow("without %s", member) << QByteArray("{\"") + member + "\":null}" << false;
        // The base node has none of these four members, so the nulls have nothing to remove and
        // the row states that their absence does not stop the mapping.
        QTest::newRow("optional members absent")
            << QByteArray(R"({"createdAt":null,"state":null,"mergeable":null,"author":null})")
            << true;
        // With all seven members removed the node is {}. It still decodes, as the "empty node" row
        // of searchReply also shows; it is the mapping that turns it down.
        QTest::newRow("empty object")
            << QByteArray(
                   R"({"number":null,"title":null,"url":null,"updatedAt":null,"repository":null,"baseRefName":null,"headRefName":null})")
            << false;
    }
    void requiredMembers() {
        QFETCH(QByteArray, overrides);
        QFETCH(bool, maps);
        // Called directly and not through mapped(), which would end the run on the empty result
        // that many rows expect.
        const std::optional<PullRequest> pullRequest =
            GitHubProvider::makePullRequest(nodeWith(overrides), u"github.com"_s, std::nullopt);
        QCOMPARE(pullRequest.has_value(), maps);
    }

    // A name must be owner/name with exactly one slash and neither part empty. The accepted rows
    // use ASCII letters, digits, hyphen, underscore and dot; a space, newline, backslash, colon or
    // accented letter is refused.
    void repositoryNamesGitHubAllows_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("maps");

        // Dots are refused only when "." or ".." is the whole part: "octo/.." fails, while
        // "octo/.github" and "o/..." pass. A check that merely looks for ".." in the text would
        // break the latter.
        const struct {
            const char* name;
            bool allowed;
        } names[] = {
            {"octo/..", false},      {"octo/.", false},
            {"../r", false},         {"./r", false},
            {"octo/../r", false},    {"octo/r/x", false},
            {"octo", false},         {"/r", false},
            {"octo/", false},        {"", false},
            {"octo/my repo", false}, {"octo/r\n", false},
            {"octo/r\\x", false},    {"octo/répo", false},
            {"octo/r:x", false},     {"Octo-Org/my_repo.js", true},
            {"octo/.github", true},  {"o/...", true},
            {"0/R-2", true},
        };
        // One bad name in any of the three members rejects the whole pull request, also in
        // headRepository and baseRepository, which may otherwise be absent.
        for (const char* member : {"repository", "headRepository", "baseRepository"}) {
            // Gives 19 names times 3 members, 57 rows. The newline is written as \n in the row's
            // title to keep the title on one line, while the data column keeps the real character.
            // The name is read as UTF-8 because one of them has an accented letter.
            for (const auto& [name, allowed] : names)
                QTest::addRow("%s \"%s\"", member,
                              QByteArray(name).replace('\n', "\\n").constData())
                    << QString::fromLatin1(member) << QString::fromUtf8(name) << allowed;
        }
    }
    void repositoryNamesGitHubAllows() {
        QFETCH(QString, member);
        QFETCH(QString, name);
        QFETCH(bool, maps);
        // Replaces the repository of the base node or adds the head or base repository to it, so
        // the member under test is the only difference from a node that maps.
        const QByteArray overrides =
            compact(QJsonObject{{member, QJsonObject{{u"nameWithOwner"_s, name}}}});
        const std::optional<PullRequest> pullRequest =
            GitHubProvider::makePullRequest(nodeWith(overrides), u"github.com"_s, std::nullopt);
        QCOMPARE(pullRequest.has_value(), maps);
    }

    void copiedFields() {
        // The 2 is the required review count, passed in from outside the node and expected back
        // unchanged below.
        const PullRequest pullRequest =
            mapped(R"({"createdAt":"2024-05-01T10:00:00Z","author":{"login":"mona"}})", 2);
        // The identity is made of the provider, the host given to makePullRequest, the
        // repository's nameWithOwner and the number.
        QCOMPARE(pullRequest.id(), (PullRequestID{u"github"_s, u"github.com"_s, u"o/r"_s, 7}));
        QCOMPARE(pullRequest.title(), u"Tidy the parser"_s);
        QCOMPARE(pullRequest.url(), QUrl(u"https://github.com/o/r/pull/7"_s));
        QCOMPARE(pullRequest.author(), u"mona"_s);
        // The trailing Z in the node's text means UTC, so the expected time is built in UTC as
        // well and the test does not depend on the machine's time zone.
        QCOMPARE(pullRequest.updatedAt(), QDateTime(QDate(2024, 5, 2), QTime(12, 0), Qt::UTC));
        QCOMPARE(pullRequest.createdAt(),
                 std::optional(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)));
        QCOMPARE(pullRequest.requiredApprovingReviewCount(), std::optional<qint64>(2));
        // A missing createdAt stays an empty optional and is not filled in from updatedAt.
        QCOMPARE(mapped("{}").createdAt(), std::optional<QDateTime>());
        // Zero required reviews and an unknown number are different answers: 0 must come back as
        // 0, and no value as no value.
        QCOMPARE(mapped("{}", 0).requiredApprovingReviewCount(), std::optional<qint64>(0));
        QCOMPARE(mapped("{}").requiredApprovingReviewCount(), std::optional<qint64>());
    }

    void words_data() {
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("mergeability");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("isDraft");

        // These are the fallbacks that the other rows lean on: open, unknown, the author "ghost"
        // and not a draft.
        QTest::newRow("nothing given")
            << QByteArray("{}") << u"open"_s << u"unknown"_s << u"ghost"_s << false;
        QTest::newRow("merged, mergeable, draft")
            << QByteArray(
                   R"({"state":"MERGED","mergeable":"MERGEABLE","isDraft":true,"author":{"login":"a"}})")
            << u"merged"_s << u"mergeable"_s << u"a"_s << true;
        QTest::newRow("closed, conflicting")
            << QByteArray(R"({"state":"CLOSED","mergeable":"CONFLICTING","isDraft":false})")
            << u"closed"_s << u"conflicting"_s << u"ghost"_s << false;
        // OPEN and UNKNOWN give the same result as leaving the members out.
        QTest::newRow("other words") << QByteArray(R"({"state":"OPEN","mergeable":"UNKNOWN"})")
                                     << u"open"_s << u"unknown"_s << u"ghost"_s << false;
        // Words are matched exactly. "merged" in lower case is not MERGED, so it falls back to
        // open, and "Conflicting" falls back to unknown; neither makes the mapping fail.
        QTest::newRow("letter case differs")
            << QByteArray(R"({"state":"merged","mergeable":"Conflicting"})") << u"open"_s
            << u"unknown"_s << u"ghost"_s << false;
        // An author object without a login is accepted by the reader and treated like no author.
        QTest::newRow("author without login")
            << QByteArray(R"({"author":{}})") << u"open"_s << u"unknown"_s << u"ghost"_s << false;
    }
    void words() {
        QFETCH(QByteArray, overrides);
        QFETCH(QString, state);
        QFETCH(QString, mergeability);
        QFETCH(QString, author);
        QFETCH(bool, isDraft);
        const PullRequest pullRequest = mapped(overrides);
        // States are compared as their words, so a failing row prints readable text and the table
        // can hold plain strings.
        QCOMPARE(rawValue(pullRequest.state()), state);
        QCOMPARE(rawValue(pullRequest.mergeability()), mergeability);
        QCOMPARE(pullRequest.author(), author);
        QCOMPARE(pullRequest.isDraft(), isDraft);
    }

    void branches_data() {
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<QString>("headRepository");
        QTest::addColumn<QString>("baseRepository");

        // Without headRepository and baseRepository, both branches take the name from the node's
        // own repository, o/r.
        QTest::newRow("own repository") << QByteArray("{}") << u"o/r"_s << u"o/r"_s;
        // The base is u/r although the node's repository is still o/r, which shows that
        // baseRepository takes precedence when it is given.
        QTest::newRow("fork")
            << QByteArray(
                   R"({"headRepository":{"nameWithOwner":"f/r"},"baseRepository":{"nameWithOwner":"u/r"}})")
            << u"f/r"_s << u"u/r"_s;
    }
    void branches() {
        QFETCH(QByteArray, overrides);
        QFETCH(QString, headRepository);
        QFETCH(QString, baseRepository);
        const PullRequest pullRequest = mapped(overrides);
        QCOMPARE(pullRequest.head(), (BranchReference{headRepository, u"topic"_s}));
        QCOMPARE(pullRequest.base(), (BranchReference{baseRepository, u"main"_s}));
    }

    // The count is over distinct participants: requested users, teams and authors of latest
    // reviews. The state and the flags come from the reviews themselves, so they can differ from
    // what the count suggests. The third number, failed, is 0 in every row.
    void reviews_data() {
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<QString>("reviews");
        QTest::addColumn<QString>("reviewState");
        QTest::addColumn<QString>("activity");

        // With no participant the state is "none"; as soon as one is requested and nothing is
        // reviewed it is "pending".
        QTest::newRow("nobody") << QByteArray("{}") << u"0/0/0"_s << u"none"_s << QString();
        QTest::newRow("empty lists")
            << QByteArray(R"({"reviewRequests":{"nodes":[]},"latestReviews":{"nodes":[]}})")
            << u"0/0/0"_s << u"none"_s << QString();
        QTest::newRow("two requested users")
            << QByteArray(
                   R"({"reviewRequests":{"nodes":[{"requestedReviewer":{"login":"a"}},{"requestedReviewer":{"login":"b"}}]}})")
            << u"0/2/0"_s << u"pending"_s << QString();
        // Only the team counts. A reviewer with neither login nor name, and a request with no
        // reviewer at all, are skipped and not counted as unnamed participants, hence 0/1 and not
        // 0/3.
        QTest::newRow("team, unknown kind and no reviewer")
            << QByteArray(
                   R"({"reviewRequests":{"nodes":[{"requestedReviewer":{"name":"core"}},{"requestedReviewer":{}},{}]}})")
            << u"0/1/0"_s << u"pending"_s << QString();
        // Reviews by a and b are completed and c is still awaited, which gives 2 of 3. The state
        // is "commented" and not "pending", so a comment outranks an open request.
        QTest::newRow("approved and commented, one still requested")
            << QByteArray(R"({"reviewRequests":{"nodes":[{"requestedReviewer":{"login":"c"}}]},
                "latestReviews":{"nodes":[{"state":"APPROVED","author":{"login":"a"}},{"state":"COMMENTED","author":{"login":"b"}}]}})")
            << u"2/3/0"_s << u"commented"_s << u"approval,commented,submitted"_s;
        // A review in state PENDING puts b among the participants but completes nothing, so 1 of
        // 2. The submitted flag comes from a's approval.
        QTest::newRow("approved and one outside the completed states")
            << QByteArray(
                   R"({"latestReviews":{"nodes":[{"state":"APPROVED","author":{"login":"a"}},{"state":"PENDING","author":{"login":"b"}}]}})")
            << u"1/2/0"_s << u"pending"_s << u"approval,submitted"_s;
        QTest::newRow("all approved")
            << QByteArray(
                   R"({"latestReviews":{"nodes":[{"state":"APPROVED","author":{"login":"a"}},{"state":"APPROVED","author":{"login":"b"}}]}})")
            << u"2/2/0"_s << u"approved"_s << u"approval,submitted"_s;
        // The review without a login can't be counted as a participant, so the count stays 1/1,
        // yet it still sets the state and the changes flag. Skipping such reviews altogether would
        // hide a request for changes.
        QTest::newRow("changes requested without author login")
            << QByteArray(
                   R"({"latestReviews":{"nodes":[{"state":"APPROVED","author":{"login":"a"}},{"state":"CHANGES_REQUESTED","author":{}}]}})")
            << u"1/1/0"_s << u"changesRequested"_s << u"approval,changes,submitted"_s;
        // Both reviews set their flags, but the login is counted once. The comment also keeps the
        // state from becoming "approved", although the later entry is an approval.
        QTest::newRow("same login twice counts once")
            << QByteArray(
                   R"({"latestReviews":{"nodes":[{"state":"COMMENTED","author":{"login":"a"}},{"state":"APPROVED","author":{"login":"a"}}]}})")
            << u"1/1/0"_s << u"commented"_s << u"approval,commented,submitted"_s;
        // Login a appears as a request and as a review and counts once. A dismissed review is
        // neither completed nor submitted, so no flag is set.
        QTest::newRow("reviewer still requested counts once")
            << QByteArray(R"({"reviewRequests":{"nodes":[{"requestedReviewer":{"login":"a"}}]},
                "latestReviews":{"nodes":[{"state":"DISMISSED","author":{"login":"a"}}]}})")
            << u"0/1/0"_s << u"pending"_s << QString();
        // Participants are told apart by their text alone, so a team named "a" and the user "a"
        // make one participant, 1/1 and not 1/2.
        QTest::newRow("team name equal to a login")
            << QByteArray(R"({"reviewRequests":{"nodes":[{"requestedReviewer":{"name":"a"}}]},
                "latestReviews":{"nodes":[{"state":"APPROVED","author":{"login":"a"}}]}})")
            << u"1/1/0"_s << u"approved"_s << u"approval,submitted"_s;
        // The approval completes the login's part, 1/1, but the dismissed review keeps the state
        // at "pending". The next row has the two in the other order and expects the same, so the
        // result must not depend on their order.
        QTest::newRow("dismissed, then approved by the same login")
            << QByteArray(
                   R"({"latestReviews":{"nodes":[{"state":"DISMISSED","author":{"login":"a"}},{"state":"APPROVED","author":{"login":"a"}}]}})")
            << u"1/1/0"_s << u"pending"_s << u"approval,submitted"_s;
        QTest::newRow("approved, then dismissed by the same login")
            << QByteArray(
                   R"({"latestReviews":{"nodes":[{"state":"APPROVED","author":{"login":"a"}},{"state":"DISMISSED","author":{"login":"a"}}]}})")
            << u"1/1/0"_s << u"pending"_s << u"approval,submitted"_s;
        // Big enough to show duplicates, overlap and dismissals together; the numbers are worked
        // out in manyReviewers.
        QTest::newRow("many reviewers, many still requested")
            << manyReviewers() << u"20/51/0"_s << u"pending"_s << u"approval,submitted"_s;
        // "approved" in lower case is not a known review state: its author counts as a
        // participant, but nothing is completed and no flag is set.
        QTest::newRow("review words are case-sensitive")
            << QByteArray(
                   R"({"latestReviews":{"nodes":[{"state":"approved","author":{"login":"a"}}]}})")
            << u"0/1/0"_s << u"pending"_s << QString();
    }
    void reviews() {
        QFETCH(QByteArray, overrides);
        QFETCH(QString, reviews);
        QFETCH(QString, reviewState);
        QFETCH(QString, activity);
        const PullRequest pullRequest = mapped(overrides);
        QCOMPARE(countText(pullRequest.reviews()), reviews);
        QCOMPARE(rawValue(pullRequest.reviewState()), reviewState);
        QCOMPARE(activityText(pullRequest.reviewActivity()), activity);
    }

    void checks_data() {
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<QString>("checks");

        // This row and the next two reach 0/0/0 in different ways: no commits member, an empty
        // list, and a commit whose rollup is null. The last commit must therefore be looked up
        // with care for an empty list.
        QTest::newRow("no commits") << QByteArray("{}") << u"0/0/0"_s;
        QTest::newRow("empty commit list")
            << QByteArray(R"({"commits":{"nodes":[]}})") << u"0/0/0"_s;
        QTest::newRow("commit without rollup")
            << QByteArray(R"({"commits":{"nodes":[{"commit":{"statusCheckRollup":null}}]}})")
            << u"0/0/0"_s;
        // SUCCESS, NEUTRAL and SKIPPED are completed, 3. FAILURE and TIMED_OUT are failed, and so
        // is "success" in lower case, because a conclusion that is not recognised counts as a
        // failure, 3. The run without a conclusion counts in the total alone, which makes 7.
        QTest::newRow("conclusions")
            << withContexts(R"([{"__typename":"CheckRun","name":"a","conclusion":"SUCCESS"},
                {"__typename":"CheckRun","name":"b","conclusion":"NEUTRAL"},
                {"__typename":"CheckRun","name":"c","conclusion":"SKIPPED"},
                {"__typename":"CheckRun","name":"d","conclusion":"FAILURE"},
                {"__typename":"CheckRun","name":"e","conclusion":"TIMED_OUT"},
                {"__typename":"CheckRun","name":"f","conclusion":"success"},
                {"__typename":"CheckRun","name":"g","status":"IN_PROGRESS"}])")
            << u"3/7/3"_s;
        // Commit statuses use state instead of conclusion. ERROR and FAILURE are failed, while
        // PENDING and EXPECTED are neither completed nor failed, so 1 + 2 is less than the total
        // of 5.
        QTest::newRow("commit statuses")
            << withContexts(R"([{"__typename":"StatusContext","context":"a","state":"SUCCESS"},
                {"__typename":"StatusContext","context":"b","state":"ERROR"},
                {"__typename":"StatusContext","context":"c","state":"FAILURE"},
                {"__typename":"StatusContext","context":"d","state":"PENDING"},
                {"__typename":"StatusContext","context":"e","state":"EXPECTED"}])")
            << u"1/5/2"_s;
        // Name, app and workflow file agree, so the two runs are one check, and the one with
        // database id 2 stands for it. Counting both would give 1/2/1.
        QTest::newRow("re-run: older failure, newer success")
            << withContexts(
                   R"([{"__typename":"CheckRun","name":"build","conclusion":"FAILURE","databaseId":1,
                    "checkSuite":{"app":{"id":"A"},"workflowRun":{"runAttempt":1,"file":{"path":"ci.yml"}}}},
                {"__typename":"CheckRun","name":"build","conclusion":"SUCCESS","databaseId":2,
                    "checkSuite":{"app":{"id":"A"},"workflowRun":{"runAttempt":2,"file":{"path":"ci.yml"}}}}])")
            << u"1/1/0"_s;
        // The last entry of the list is used. Reading the first commit would give 0/1/1.
        QTest::newRow("only the last commit counts") << QByteArray(R"({"commits":{"nodes":[
                {"commit":{"statusCheckRollup":{"contexts":{"nodes":[{"__typename":"CheckRun","name":"x","conclusion":"FAILURE"}]}}}},
                {"commit":{"statusCheckRollup":{"contexts":{"nodes":[{"__typename":"CheckRun","name":"x","conclusion":"SUCCESS"}]}}}}]}})")
                                                     << u"1/1/0"_s;
        // A hundred contexts shrink to sixty checks, all successful. Without the reduction the
        // total would be 100, with forty failures.
        QTest::newRow("many checks, re-run before and after")
            << withContexts(manyChecks()) << u"60/60/0"_s;
        // Without a __typename there is nothing to identify a check by, so contexts of the same
        // name are not merged and the failure stays in the count.
        QTest::newRow("contexts without typename are each counted")
            << withContexts(
                   R"([{"name":"x","conclusion":"SUCCESS"},{"name":"x","conclusion":"FAILURE"}])")
            << u"1/2/1"_s;
    }
    void checks() {
        QFETCH(QByteArray, overrides);
        QFETCH(QString, checks);
        QCOMPARE(countText(mapped(overrides).checks()), checks);
    }

    // Shows which contexts are seen as the same check. The identity is made of the kind, the name
    // or context, and for runs the app id and the workflow file path; one context is kept for each
    // identity.
    void effectiveContexts_data() {
        QTest::addColumn<QByteArray>("contexts");
        // The "name"/"context" of each context left, in result order; pass-through ones first.
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("empty") << QByteArray("[]") << QStringList();
        // The older run has no conclusion and would be written as plain "old", so the ":new"
        // proves which of the two was kept.
        QTest::newRow("newest database id wins")
            << QByteArray(R"([{"__typename":"CheckRun","name":"old","databaseId":5},
                              {"__typename":"CheckRun","name":"old","databaseId":9,"conclusion":"new"}])")
            << QStringList{u"old:new"_s};
        QTest::newRow("different apps are two checks")
            << QByteArray(R"([{"__typename":"CheckRun","name":"a","checkSuite":{"app":{"id":"X"}}},
                              {"__typename":"CheckRun","name":"a","checkSuite":{"app":{"id":"Y"}}}])")
            << QStringList{u"a"_s, u"a"_s};
        QTest::newRow("different workflow files are two checks")
            << QByteArray(
                   R"([{"__typename":"CheckRun","name":"a","checkSuite":{"workflowRun":{"runAttempt":1,"file":{"path":"x.yml"}}}},
                              {"__typename":"CheckRun","name":"a","checkSuite":{"workflowRun":{"runAttempt":1,"file":{"path":"y.yml"}}}}])")
            << QStringList{u"a"_s, u"a"_s};
        // A missing app is a value of its own in the identity and does not match every app.
        QTest::newRow("app present and absent are two checks")
            << QByteArray(R"([{"__typename":"CheckRun","name":"a","checkSuite":{"app":{"id":"X"}}},
                              {"__typename":"CheckRun","name":"a"}])")
            << QStringList{u"a"_s, u"a"_s};
        // Each run must be compared with the newest one kept so far and not with its neighbour.
        // With the ids 5, 9, 7, taking the last entry would leave 7.
        QTest::newRow("an older run after the newest keeps the newest")
            << QByteArray(R"([{"__typename":"CheckRun","name":"a","databaseId":5,"conclusion":"5"},
                              {"__typename":"CheckRun","name":"a","databaseId":9,"conclusion":"9"},
                              {"__typename":"CheckRun","name":"a","databaseId":7,"conclusion":"7"}])")
            << QStringList{u"a:9"_s};
        // Statuses carry no database id here, so their times decide; the first entry is later by
        // one second and stays.
        QTest::newRow("statuses: later createdAt wins")
            << QByteArray(
                   R"([{"__typename":"StatusContext","context":"ci","state":"first","createdAt":"2024-01-01T00:00:02Z"},
                              {"__typename":"StatusContext","context":"ci","state":"second","createdAt":"2024-01-01T00:00:01Z"}])")
            << QStringList{u"ci:first"_s};
        // A context replaces the kept one only if it is strictly newer, so on a tie the first one
        // in the list stays.
        QTest::newRow("statuses: equal times keep the first")
            << QByteArray(
                   R"([{"__typename":"StatusContext","context":"ci","state":"first","createdAt":"2024-01-01T00:00:01Z"},
                              {"__typename":"StatusContext","context":"ci","state":"second","createdAt":"2024-01-01T00:00:01Z"}])")
            << QStringList{u"ci:first"_s};
        QTest::newRow("a run and a status of the same name stay apart")
            << QByteArray(
                   R"([{"__typename":"CheckRun","name":"ci"},{"__typename":"StatusContext","context":"ci"}])")
            << QStringList{u"ci"_s, u"ci"_s};
        // A run needs a name, a status needs a context, and other types have no identity. These
        // four are passed on in their input order ahead of the identified ones, so "a" comes last
        // although it is first in the input. The status with only a name shows that a name does
        // not stand in for its context.
        QTest::newRow("without identity pass through first")
            << QByteArray(
                   R"([{"__typename":"CheckRun","name":"a"},{"name":"p"},{"__typename":"CheckRun"},
                              {"__typename":"StatusContext","name":"q"},{"__typename":"Other","name":"r"}])")
            << QStringList{u"p"_s, u"-"_s, u"q"_s, u"r"_s, u"a"_s};
    }
    void effectiveContexts() {
        QFETCH(QByteArray, contexts);
        QFETCH(QStringList, kept);
        QStringList names;
        for (const CheckContext& context :
             GitHubProvider::effectiveContexts(contextsFrom(contexts))) {
            // Shows the name, else the context, else "-" for a context that has neither.
            QString name = context.name.value_or(context.context.value_or(u"-"_s));
            // The marker tells duplicates apart in the expected text, as in "a:9". The conclusion
            // is taken first, and the state serves the statuses, which have no conclusion in these
            // rows.
            const std::optional<QString> marker =
                context.conclusion ? context.conclusion : context.state;
            if (marker)
                name += u':' + *marker;
            names.append(name);
        }
        // Compares the lists in order, so the place of the passed-through contexts is checked
        // along with their number.
        QCOMPARE(names, kept);
    }

    // The rows fix the order of the criteria: the check's database id, then the workflow run's id,
    // then the run attempt, then the times. A criterion decides when both sides have it and
    // differ; otherwise the next one is asked.
    void isNewer_data() {
        QTest::addColumn<QByteArray>("contexts"); // [self, other]
        QTest::addColumn<bool>("newer");

        QTest::newRow("greater database id")
            << QByteArray(R"([{"databaseId":2},{"databaseId":1}])") << true;
        QTest::newRow("smaller database id")
            << QByteArray(R"([{"databaseId":1},{"databaseId":2}])") << false;
        // The first run started a day later but has the smaller id, and the id is asked first.
        QTest::newRow("database id beats time")
            << QByteArray(
                   R"([{"databaseId":1,"startedAt":"2024-01-02T00:00:00Z"},{"databaseId":2,"startedAt":"2024-01-01T00:00:00Z"}])")
            << false;
        // With equal ids the workflow run decides, 8 against 7. The attempts, 1 against 3, are not
        // looked at because they belong to different workflow runs.
        QTest::newRow("equal database ids, newer workflow run")
            << QByteArray(
                   R"([{"databaseId":1,"checkSuite":{"workflowRun":{"databaseId":8,"runAttempt":1}}},
                              {"databaseId":1,"checkSuite":{"workflowRun":{"databaseId":7,"runAttempt":3}}}])")
            << true;
        QTest::newRow("same workflow run, later attempt")
            << QByteArray(R"([{"checkSuite":{"workflowRun":{"databaseId":7,"runAttempt":2}}},
                              {"checkSuite":{"workflowRun":{"databaseId":7,"runAttempt":1}}}])")
            << true;
        // Everything about the workflow run is equal, so the start times decide, and the first one
        // is a second earlier.
        QTest::newRow("same attempt goes on to the times")
            << QByteArray(
                   R"([{"checkSuite":{"workflowRun":{"databaseId":7,"runAttempt":1}},"startedAt":"2024-01-01T00:00:01Z"},
                              {"checkSuite":{"workflowRun":{"databaseId":7,"runAttempt":1}},"startedAt":"2024-01-01T00:00:02Z"}])")
            << false;
        // Attempts can only be compared within one known workflow run. As the first side has no
        // run id, attempt 1 against 9 is ignored and the completion times decide.
        QTest::newRow("workflow run without id goes on to the times")
            << QByteArray(
                   R"([{"checkSuite":{"workflowRun":{"runAttempt":1}},"completedAt":"2024-01-01T00:00:02Z"},
                              {"checkSuite":{"workflowRun":{"databaseId":7,"runAttempt":9}},"completedAt":"2024-01-01T00:00:01Z"}])")
            << true;
        // Each side gives a single time, startedAt if it has one. The first side's much later
        // completedAt is therefore not used, and 1 second loses against 2.
        QTest::newRow("startedAt before completedAt")
            << QByteArray(
                   R"([{"startedAt":"2024-01-01T00:00:01Z","completedAt":"2024-01-09T00:00:00Z"},
                              {"startedAt":"2024-01-01T00:00:02Z"}])")
            << false;
        // The two times may come from different members: the first side has createdAt, the second
        // completedAt, and 3 seconds is later than 2.
        QTest::newRow("createdAt when nothing else")
            << QByteArray(
                   R"([{"createdAt":"2024-01-01T00:00:03Z"},{"completedAt":"2024-01-01T00:00:02Z"}])")
            << true;
        // A time can't win against a missing one. Since neither side is newer, the one met first
        // is kept in effectiveContexts.
        QTest::newRow("one side without time")
            << QByteArray(R"([{"createdAt":"2024-01-01T00:00:03Z"},{}])") << false;
        // The comparison is strict: a context is not newer than its equal.
        QTest::newRow("everything equal")
            << QByteArray(R"([{"databaseId":1},{"databaseId":1}])") << false;
        // These two ids become the same number when held in a double, which has 53 bits of
        // precision, and the first would then no longer be newer. They must stay 64-bit integers
        // all the way from the text.
        QTest::newRow("large ids compare as 64-bit")
            << QByteArray(R"([{"databaseId":9007199254740993},{"databaseId":9007199254740992}])")
            << true;
    }
    void isNewer() {
        QFETCH(QByteArray, contexts);
        QFETCH(bool, newer);
        const QList<CheckContext> pair = contextsFrom(contexts);
        QCOMPARE(pair.at(0).isNewer(pair.at(1)), newer);
    }

    // The result is the highest count found in the branch protection and the rules.
    void baseRefCount_data() {
        QTest::addColumn<QByteArray>("baseRef");
        // A negative number marks "no count" because 0 is a real answer that one of the rows
        // expects.
        QTest::addColumn<qint64>("count"); // -1: none

        QTest::newRow("id only") << QByteArray(R"({"id":"R"})") << qint64(-1);
        // With 1 and 2 the rule wins, and with 3 and 2 in the next row the protection does, so
        // neither source simply takes precedence.
        QTest::newRow("protection 1, rule 2")
            << QByteArray(R"({"refUpdateRule":{"requiredApprovingReviewCount":1},
                "rules":{"nodes":[{"parameters":{"requiredApprovingReviewCount":2}}]}})")
            << qint64(2);
        QTest::newRow("protection 3, rule 2")
            << QByteArray(R"({"refUpdateRule":{"requiredApprovingReviewCount":3},
                "rules":{"nodes":[{"parameters":{"requiredApprovingReviewCount":2}}]}})")
            << qint64(3);
        // A rule that asks for 0 reviews must give 0 and not "none", so a zero can't be treated as
        // missing.
        QTest::newRow("only a rule requiring 0")
            << QByteArray(
                   R"({"rules":{"nodes":[{"parameters":{"requiredApprovingReviewCount":0}}]}})")
            << qint64(0);
        // A null protection, parameters without a count and a rule without parameters are all read
        // without an error and add nothing.
        QTest::newRow("rules without counts")
            << QByteArray(
                   R"({"refUpdateRule":null,"rules":{"nodes":[{"parameters":{}},{"type":"DELETION"}]}})")
            << qint64(-1);
    }
    void baseRefCount() {
        QFETCH(QByteArray, baseRef);
        QFETCH(qint64, count);
        const GitHubProvider::BaseRef ref = readRecord<GitHubProvider::BaseRef>(parseJson(baseRef));
        QCOMPARE(ref.requiredApprovingReviewCount(),
                 count < 0 ? std::nullopt : std::optional<qint64>(count));
    }

    // The first rows are replies that must decode, the later ones replies that must fail, each
    // with a piece of the path that the error has to name.
    void searchReply_data() {
        QTest::addColumn<QByteArray>("reply");
        // Whether the string is null decides what is expected, so use QString() in a row that
        // decodes and a literal in one that fails.
        QTest::addColumn<QString>("failingPath"); // null: decodes

        const QByteArray page =
            R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[%1]}}})";
        // QByteArray::replace changes the array it is called on, hence the copy: page has to stay
        // as it is for the next row.
        const auto withNode = [&page](const char* node) {
            return QByteArray(page).replace("%1", node);
        };

        QTest::newRow("data null with errors")
            << QByteArray(R"({"data":null,"errors":[{"message":"x"}]})") << QString();
        QTest::newRow("both absent") << QByteArray("{}") << QString();
        // All members of a node are optional to the reader. Whether enough of them are there for a
        // pull request is decided later, in makePullRequest.
        QTest::newRow("empty node") << withNode("{}") << QString();
        // Unknown members are skipped on every level, so a reply may carry more than the records
        // know.
        QTest::newRow("unknown members ignored")
            << QByteArray(
                   R"({"extensions":{},"data":{"search":{"extra":1,"pageInfo":{"hasNextPage":false,"x":2},"nodes":[{"zzz":[]}]}}})")
            << QString();
        QTest::newRow("endCursor null")
            << QByteArray(
                   R"({"data":{"search":{"pageInfo":{"hasNextPage":true,"endCursor":null},"nodes":[]}}})")
            << QString();
        // A review may lack its author but not its state, as "review without state" below shows.
        QTest::newRow("review without author")
            << withNode(R"({"latestReviews":{"nodes":[{"state":"APPROVED"}]}})") << QString();
        QTest::newRow("suite without app and run")
            << withNode(
                   R"({"commits":{"nodes":[{"commit":{"statusCheckRollup":{"contexts":{"nodes":[{"checkSuite":{}}]}}}}]}})")
            << QString();

        // From here on the column is not null, so these replies have to fail with a DecodingError.
        QTest::newRow("not JSON") << QByteArray("<html>") << QString(u""_s);
        QTest::newRow("truncated") << QByteArray(R"({"data":{"search":)") << QString(u""_s);
        QTest::newRow("top level array") << QByteArray("[]") << QString(u""_s);
        QTest::newRow("search missing") << QByteArray(R"({"data":{}})") << u"data.search"_s;
        QTest::newRow("hasNextPage missing")
            << QByteArray(R"({"data":{"search":{"pageInfo":{},"nodes":[]}}})") << u"hasNextPage"_s;
        QTest::newRow("nodes missing")
            << QByteArray(R"({"data":{"search":{"pageInfo":{"hasNextPage":false}}}})")
            << u"nodes"_s;
        // A null in the list of results is an error, while the rules reply accepts one in its
        // list; see rulesReply_data.
        QTest::newRow("null node") << withNode("null") << u"nodes[0]"_s;
        QTest::newRow("error without message")
            << QByteArray(R"({"errors":[{}]})") << u"errors[0].message"_s;
        // Text is not turned into a number, even when it holds digits; "number as text" below asks
        // the same of a node's member.
        QTest::newRow("issueCount as text")
            << QByteArray(
                   R"({"data":{"search":{"issueCount":"3","pageInfo":{"hasNextPage":false},"nodes":[]}}})")
            << u"issueCount"_s;
        QTest::newRow("review without state")
            << withNode(R"({"latestReviews":{"nodes":[{"author":{"login":"a"}}]}})") << u"state"_s;
        QTest::newRow("null review")
            << withNode(R"({"latestReviews":{"nodes":[null]}})") << u"latestReviews.nodes[0]"_s;
        // A rollup may be null, as checks_data uses it, but one that is given must have its
        // contexts.
        QTest::newRow("rollup without contexts")
            << withNode(R"({"commits":{"nodes":[{"commit":{"statusCheckRollup":{}}}]}})")
            << u"contexts"_s;
        // The attempt is required whenever a workflow run is given, even though the run's id is
        // optional. Test data that builds a workflow run must therefore always set it.
        QTest::newRow("workflow run without runAttempt")
            << withNode(
                   R"({"commits":{"nodes":[{"commit":{"statusCheckRollup":{"contexts":{"nodes":[{"checkSuite":{"workflowRun":{}}}]}}}}]}})")
            << u"runAttempt"_s;
        QTest::newRow("null context")
            << withNode(
                   R"({"commits":{"nodes":[{"commit":{"statusCheckRollup":{"contexts":{"nodes":[null]}}}}]}})")
            << u"nodes[0]"_s;
        // An address or date that can't be read fails the whole reply and is not dropped as if it
        // were absent.
        QTest::newRow("url not an address") << withNode(R"({"url":"not a url"})") << u"url"_s;
        QTest::newRow("date not ISO 8601")
            << withNode(R"({"updatedAt":"May 2nd"})") << u"updatedAt"_s;
        QTest::newRow("number as text") << withNode(R"({"number":"7"})") << u"number"_s;
        QTest::newRow("repository without nameWithOwner")
            << withNode(R"({"repository":{}})") << u"nameWithOwner"_s;
        QTest::newRow("commit node without commit")
            << withNode(R"({"commits":{"nodes":[{}]}})") << u"commit"_s;
        QTest::newRow("app without id")
            << withNode(
                   R"({"commits":{"nodes":[{"commit":{"statusCheckRollup":{"contexts":{"nodes":[{"checkSuite":{"app":{}}}]}}}}]}})")
            << u"app.id"_s;
    }
    void searchReply() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failingPath);
        try {
            const GitHubProvider::Envelope envelope = GitHubProvider::Envelope::decode(reply);
            // QVERIFY2 leaves the function when it fails, so the comparison below runs only for
            // rows that were meant to decode.
            QVERIFY2(failingPath.isNull(), "decoded a reply that should fail");
            // Decoding the same bytes twice has to give equal envelopes, which also puts the
            // records' equality to use.
            QVERIFY(envelope == GitHubProvider::Envelope::decode(reply));
        } catch (const DecodingError& error) {
            QVERIFY2(!failingPath.isNull(), error.what());
            // Looks for a piece of the path only, to keep the rows short; whole paths are checked
            // in errorsNameTheWholePath.
            QVERIFY2(error.path().contains(failingPath), qPrintable(error.path()));
        }
    }

    void errorsNameTheWholePath_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // Positions in a path start at 0, so the fourth result is nodes[3]. The message is the
        // path, a colon and the reason, with the offending value in quotes.
        QTest::newRow("address of the fourth result")
            << QByteArray(
                   R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[{},{},{},{"url":"not a url"}]}}})")
            << uR"(data.search.nodes[3].url: not a valid absolute address: "not a url")"_s;
        // Checks that the path is kept through every level of nesting, with the position at each
        // list on the way.
        QTest::newRow("attempt of a check's workflow run")
            << QByteArray(
                   R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[{"commits":{"nodes":[{"commit":{"statusCheckRollup":{"contexts":{"nodes":[{},{"checkSuite":{"workflowRun":{"databaseId":1}}}]}}}}]}}]}}})")
            << u"data.search.nodes[0].commits.nodes[0].commit.statusCheckRollup.contexts.nodes[1]"
               u".checkSuite.workflowRun.runAttempt: missing (expected an integer)"_s;
        // The text has a space where RFC 3339 as read here wants a T, and is refused.
        QTest::newRow("update time of the first result")
            << QByteArray(
                   R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[{"updatedAt":"2024-05-02 12:00:00Z"}]}}})")
            << uR"(data.search.nodes[0].updatedAt: not an RFC 3339 date-time: "2024-05-02 12:00:00Z")"_s;
        QTest::newRow("state of the second review")
            << QByteArray(
                   R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[{"latestReviews":{"nodes":[{"state":"APPROVED"},{"state":7}]}}]}}})")
            << u"data.search.nodes[0].latestReviews.nodes[1].state: expected a string, found a number"_s;
    }
    void errorsNameTheWholePath() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        try {
            GitHubProvider::Envelope::decode(reply);
            QFAIL("decoded a reply that should fail");
        } catch (const DecodingError& error) {
            // Compares the whole message, so a change to the wording of an error must be made here
            // as well.
            QCOMPARE(error.message(), message);
        }
    }

    // Whole replies as gh gives them: every member kind at once, unknown members, nesting.
    void wholeReplies_data();
    // There is no catch here: every row must decode, and a DecodingError that escapes fails the
    // test.
    void wholeReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(int, nodeCount); // -1: no data member
        QFETCH(int, errorCount);
        const GitHubProvider::Envelope envelope = GitHubProvider::Envelope::decode(reply);
        // The size is turned into an int because QCOMPARE wants the same type on both sides.
        // Missing data gives -1, which keeps it apart from a reply with an empty list, 0.
        QCOMPARE(envelope.data ? int(envelope.data->search.nodes.size()) : -1, nodeCount);
        // Missing errors and an empty list both give 0, unlike the nodes above.
        QCOMPARE(envelope.errors ? int(envelope.errors->size()) : 0, errorCount);
    }

    void rulesReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failingPath"); // null: decodes

        // Base refs may come back as null, and the reader must keep going; an empty object is fine
        // as well.
        QTest::newRow("null element allowed")
            << QByteArray(R"({"data":{"nodes":[null,{}]}})") << QString();
        QTest::newRow("data absent") << QByteArray(R"({"errors":[]})") << QString();
        QTest::newRow("nodes missing") << QByteArray(R"({"data":{}})") << u"nodes"_s;
        // Rules may be absent, as in the row with {} above, but once given they need their nodes.
        QTest::newRow("rules without nodes")
            << QByteArray(R"({"data":{"nodes":[{"rules":{}}]}})") << u"rules.nodes"_s;
        QTest::newRow("count as text")
            << QByteArray(
                   R"({"data":{"nodes":[{"refUpdateRule":{"requiredApprovingReviewCount":"1"}}]}})")
            << u"requiredApprovingReviewCount"_s;
        QTest::newRow("node as text") << QByteArray(R"({"data":{"nodes":["R"]}})") << u"nodes[0]"_s;
    }
    void rulesReply() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failingPath);
        try {
            // The result is dropped, since these rows ask only whether the reply is accepted and
            // where it fails. What the counts amount to is covered by baseRefCount.
            GitHubProvider::BaseRulesEnvelope::decode(reply);
            QVERIFY2(failingPath.isNull(), "decoded a reply that should fail");
        } catch (const DecodingError& error) {
            QVERIFY2(!failingPath.isNull(), error.what());
            QVERIFY2(error.path().contains(failingPath), qPrintable(error.path()));
        }
    }
};

// Kept from moc, whose tokenizer loses its way in these raw literals.
#ifndef Q_MOC_RUN
void TestGitHubMapping::wholeReplies_data() {
    // The declaration stays in the class, where moc sees it, because Qt Test finds a data function
    // by its slot name. Only this body is hidden from moc.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("nodeCount");
    QTest::addColumn<int>("errorCount");

    // Packs in the odd but valid forms: a time with a fraction and an offset, one with lower-case
    // t and z, a negative id too large for a double, an escaped letter, nulls in optional members,
    // and unknown members that nest.
    const QByteArray page =
        R"({"data":{"search":{"issueCount":2,"pageInfo":{"hasNextPage":true,"endCursor":"Y3Vyc29yOjI="},
        "nodes":[{"number":7,"title":"Tidy the parser \u00e9\n","url":"https://github.com/o/r/pull/7",
        "createdAt":"2024-05-01T10:00:00Z","updatedAt":"2024-05-02T12:00:00.5+02:00","state":"OPEN","isDraft":false,
        "mergeable":"MERGEABLE","baseRefName":"main","headRefName":"topic","author":{"login":"mona"},
        "repository":{"nameWithOwner":"o/r"},"baseRepository":{"nameWithOwner":"o/r"},"headRepository":null,
        "baseRef":{"id":"REF_1"},"reviewRequests":{"nodes":[{"requestedReviewer":{"login":"a"}},
        {"requestedReviewer":{"name":"core"}},{"requestedReviewer":{}},{}]},
        "latestReviews":{"nodes":[{"state":"APPROVED","author":{"login":"b"}},{"state":"CHANGES_REQUESTED","author":null}]},
        "commits":{"nodes":[{"commit":{"statusCheckRollup":{"contexts":{"nodes":[
          {"__typename":"CheckRun","name":"build","status":"COMPLETED","conclusion":"FAILURE","databaseId":1,
           "startedAt":"2024-05-01T10:00:00Z","completedAt":"2024-05-01T10:05:00Z",
           "checkSuite":{"app":{"id":"A"},"workflowRun":{"databaseId":5,"runAttempt":1,"file":{"path":"ci.yml"}}}},
          {"__typename":"CheckRun","name":"build","conclusion":"SUCCESS","databaseId":-9007199254740993,
           "checkSuite":{"app":null,"workflowRun":{"databaseId":null,"runAttempt":2,"file":null}}},
          {"__typename":"StatusContext","context":"ci/ext","state":"PENDING","createdAt":"2024-05-01t10:00:00z"},
          {"name":"x","extra":{"deep":[1,2.5,true,null,"s"]}}]}}}},{"commit":{"statusCheckRollup":null}}]}},
        {}, {"number":8,"title":"t","url":"https://github.com/o/r/pull/8","updatedAt":"2024-05-02T12:00:00Z",
         "repository":{"nameWithOwner":"o/r"},"baseRefName":"b","headRefName":"h","commits":null}]}},
        "errors":[{"message":"partial","path":["x"]}],"extensions":{}})";
    // The 3 nodes are the full one, the empty one and number 8. An empty node counts here because
    // decoding does not drop it.
    QTest::newRow("realistic page") << page << 3 << 1;
    QTest::newRow("errors only")
        << QByteArray(R"({"data":null,"errors":[{"message":"a"},{"message":"b"}]})") << -1 << 2;
    QTest::newRow("empty object") << QByteArray("{}") << -1 << 0;
    QTest::newRow("white space around") << QByteArray(" \n{}\n ") << -1 << 0;
    // A base ref in a search reply may also carry the members known from the rules reply.
    QTest::newRow("rule members in a search reply")
        << QByteArray(
               R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[{"baseRef":{"refUpdateRule":null}}]}}})")
        << 1 << 0;
    // An unknown member must be skipped at any depth met here, 300 nested arrays, without failing
    // the reply or disturbing the members beside it.
    QByteArray deep = R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[]}},"x":)";
    deep += QByteArray(300, '[') + QByteArray(300, ']') + "}";
    QTest::newRow("deeply nested unknown member") << deep << 0 << 0;
}
#endif

// Runs the tests with a QCoreApplication, without a GUI. The .moc file is included afterwards
// because the Q_OBJECT class is defined in a source file, so its generated code must be compiled
// here, after the class is known.
QTEST_GUILESS_MAIN(TestGitHubMapping)
#include "tst_github_mapping.moc"
