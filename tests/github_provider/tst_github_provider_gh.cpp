// The provider end to end: the real gh, run through the real command runner, against the
// fake GitHub server on a unix socket. These tests assert what reached "GitHub" and what
// the provider made of gh's answers.
#include "ProviderTesting.h"

#include "github_provider/GitHubProvider.h"
#include "github_provider/ProcessCommandRunner.h"
#include "pull_request_model/JsonDecoding.h"
#include "pull_request_model/ProviderError.h"
#include "support/github/GhTestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The baseRefID given here is what the rules request later carries in its ids variable, so a test
// ties a pull request to its rule count through this string. Two nodes may share one baseRefID, as
// two pull requests into the same branch would.
QJsonObject pullRequestNode(qint64 number, const QString& baseRefID) {
    return QJsonObject{
        {u"number"_s, number},
        {u"title"_s, u"Change %1"_s.arg(number)},
        {u"url"_s, u"https://github.com/o/r/pull/%1"_s.arg(number)},
        {u"updatedAt"_s, u"2024-05-02T12:00:00Z"_s},
        {u"state"_s, u"OPEN"_s},
        {u"repository"_s, QJsonObject{{u"nameWithOwner"_s, u"o/r"_s}}},
        {u"baseRefName"_s, u"main"_s},
        {u"headRefName"_s, u"topic-%1"_s.arg(number)},
        {u"baseRef"_s, QJsonObject{{u"id"_s, baseRefID}}},
    };
}

// Leaving out endCursor sends a null cursor. That fits a last page, and together with hasNextPage
// true it makes the broken page used in searchFailures. issueCount stays 5 however many nodes are
// passed, so no test may expect it to match the result size.
QJsonObject searchData(const QJsonArray& nodes, bool hasNextPage,
                       const QJsonValue& endCursor = QJsonValue::Null) {
    return QJsonObject{
        {u"search"_s, QJsonObject{{u"issueCount"_s, 5},
                                  {u"pageInfo"_s, QJsonObject{{u"hasNextPage"_s, hasNextPage},
                                                              {u"endCursor"_s, endCursor}}},
                                  {u"nodes"_s, nodes}}}};
}

/// Answers a rules request for whatever ids it carries: `counts` where known, otherwise an
/// object that is not a branch.
FakeReply rulesAnswer(const RecordedRequest& request, const QHash<QString, qint64>& counts) {
    // The answer has one entry per requested id, in request order, as GitHub's nodes query does. A
    // skipped entry would shift the later ones onto the wrong ids.
    QJsonArray nodes;
    for (const QJsonValue& id : request.variables.value(u"ids"_s).toArray()) {
        // An id missing from counts gets an empty object, which keeps its place in the list but
        // has no rules. The pull request then ends up with no required count at all, which differs
        // from a count of 0.
        if (!counts.contains(id.toString())) {
            nodes.append(QJsonObject());
            continue;
        }
        nodes.append(QJsonObject{
            {u"id"_s, id},
            {u"rules"_s,
             QJsonObject{{u"nodes"_s,
                          QJsonArray{QJsonObject{
                              {u"type"_s, u"PULL_REQUEST"_s},
                              {u"parameters"_s, QJsonObject{{u"requiredApprovingReviewCount"_s,
                                                             counts.value(id.toString())}}}}}}}}});
    }
    return FakeReply::graphQL(QJsonObject{{u"nodes"_s, nodes}});
}

// Keeps the order of the request, so a comparison with an expected list also checks how the
// provider sorted and split the ids.
QStringList idsOf(const RecordedRequest& request) {
    QStringList ids;
    for (const QJsonValue& id : request.variables.value(u"ids"_s).toArray())
        ids.append(id.toString());
    return ids;
}

/// The real runner, with a record of every argument list it was given.
class RecordingRunner : public CommandRunning {
public:
    explicit RecordingRunner(std::chrono::milliseconds timeout)
        : m_runner(timeout) {}

    QCoro::Task<CommandResult> run(QString executable, QStringList arguments,
                                   std::stop_token stop) override {
        // The copy must be taken before the next statement, which moves arguments away. This
        // function is not itself a coroutine, so the call is recorded at once and not when the
        // task is first awaited.
        calls.append(arguments);
        return m_runner.run(std::move(executable), std::move(arguments), std::move(stop));
    }

    // One entry per call, oldest first, including calls that gh went on to reject. The executable
    // is not recorded.
    QList<QStringList> calls;

private:
    ProcessCommandRunner m_runner;
};

/// The login a test token stands for: its text before the first "-" ("mona-good").
QString loginOf(const RecordedRequest& request) {
    // For the header "token mona-rest401", mid(6) leaves "mona-rest401" and the cut at the first
    // "-" gives "mona". A test login therefore must not contain a dash itself.
    const QByteArray token = request.header("authorization").mid(6); // after "token "
    return QString::fromUtf8(token.left(token.indexOf('-')));
}

// These fragments pick out requests by a piece of their query text, both when a reply is set up
// and when the requests are counted. They have to match the text the provider sends, or the
// prepared replies are never used.
const QString searchFragment = u"search(query:$q"_s;
const QString rulesFragment = u"nodes(ids:$ids)"_s;

} // namespace

// Qt Test calls init before and cleanup after every test function and every data row, so each row
// gets its own server, configuration, log and clock. State that has to survive between two
// provider calls must therefore be built up within one row.
class TestGitHubProviderWithGh : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GhTestEnvironment> m_gh;
    // Shared with the provider, so the lines can still be read after a temporary provider has been
    // destroyed.
    std::shared_ptr<CapturingLogSink> m_log;
    // The time the provider sees. The lambda in provider() reads this member on each call, so
    // changing it moves the clock of a provider that already exists.
    QDateTime m_now;

    // Valid only between init and cleanup, while m_gh holds an environment.
    FakeGitHubServer& server() { return m_gh->server(); }

    // Builds a new provider on each call, with nothing remembered from earlier ones. Used as a
    // temporary inside awaitOutcome(...), it lives until the end of that whole expression and so
    // outlasts the wait. A test that starts a task and goes on to other statements, or makes two
    // related calls, must keep the provider in a variable.
    std::unique_ptr<GitHubProvider> provider(std::chrono::milliseconds timeout = 30s) {
        return std::make_unique<GitHubProvider>(u"github.com"_s, GhTestEnvironment::ghPath(),
                                                std::make_shared<ProcessCommandRunner>(timeout),
                                                m_log, [this] { return m_now; });
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, which gives one clear message in
    // place of a failure per test.
    void initTestCase() { QVERIFY2(!GhTestEnvironment::ghPath().isEmpty(), "gh is not installed"); }

    void init() {
        m_gh = std::make_unique<GhTestEnvironment>();
        QVERIFY2(m_gh->isValid(), qPrintable(m_gh->errorString()));
        m_log = std::make_shared<CapturingLogSink>();
        // A fixed start in UTC keeps the time arithmetic independent of the machine's clock and
        // time zone.
        m_now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    }

    void cleanup() { m_gh.reset(); }

    void signedIn() {
        server().setViewerLogin(u"mona"_s);
        const auto outcome = awaitOutcome(provider()->authenticationStatus({}));
        QVERIFY(outcome.value);
        // This gh rejects "--active"; the login comes from the second run without it.
        QCOMPARE(*outcome.value, AuthenticationStatus::authenticated(u"mona"_s));
        // gh is started twice but only one viewer query arrives, because the run that fails on the
        // unknown flag stops before it contacts the server.
        QCOMPARE(server().graphQLRequests(u"viewer"_s).size(), 1);
    }

    void rejectedToken_data() {
        QTest::addColumn<QByteArray>("environmentToken"); // empty: GH_TOKEN unset
        QTest::addColumn<QStringList>("storedTokens");    // hosts.yml, active account first
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text"); // the account, or the message ("@": hosts.yml)

        // Tokens are "<login>-<what the server does>": "good", "rest401" (GET / answers 401,
        // the viewer query still names the login) or "graphql401" (the query answers 401).
        using K = AuthenticationStatus::Kind;
        // Shared by the two rows where GH_TOKEN holds mona's rejected token. The expected text is
        // the same whether or not another account is stored.
        const QString environmentRejected =
            u"X Failed to log in to github.com account mona (GH_TOKEN)\n"
            u"- Active account: true\n"
            u"- The token in GH_TOKEN is invalid."_s;
        QTest::newRow("one account, rejected") << QByteArray("mona-rest401") << QStringList()
                                               << int(K::notAuthenticated) << environmentRejected;
        // gh learns the login from the viewer query. When that query itself is refused there is no
        // name to print, so the text says "using token" where the row above says "account mona".
        QTest::newRow("one account, rejected before its login is known")
            << QByteArray("mona-graphql401") << QStringList() << int(K::notAuthenticated)
            << u"X Failed to log in to github.com using token (GH_TOKEN)\n"
               u"- Active account: true\n"
               u"- The token in GH_TOKEN is invalid."_s;
        // GH_TOKEN makes mona the active account. The valid stored account neither rescues the
        // result nor appears in the message.
        QTest::newRow("GH_TOKEN rejected, stored account valid")
            << QByteArray("mona-rest401") << QStringList{u"octocat-good"_s}
            << int(K::notAuthenticated) << environmentRejected;
        QTest::newRow("GH_TOKEN valid, stored account rejected")
            << QByteArray("mona-good") << QStringList{u"octocat-rest401"_s} << int(K::authenticated)
            << u"mona"_s;
        // With no GH_TOKEN the active account comes from hosts.yml, and gh adds two lines of
        // advice that it does not print for a token from the environment. Only mona's block is
        // expected; octocat's must be left out.
        QTest::newRow("two stored accounts, the active one rejected")
            << QByteArray() << QStringList{u"mona-rest401"_s, u"octocat-good"_s}
            << int(K::notAuthenticated)
            << u"X Failed to log in to github.com account mona (@)\n"
               u"- Active account: true\n"
               u"- The token in @ is invalid.\n"
               u"- To re-authenticate, run: gh auth login -h github.com\n"
               u"- To forget about this account, run: gh auth logout -h github.com -u mona"_s;
        // The mirror image of the row above: a rejected account that is not active must not turn
        // the result into a failure.
        QTest::newRow("two stored accounts, the other one rejected")
            << QByteArray() << QStringList{u"octocat-good"_s, u"mona-rest401"_s}
            << int(K::authenticated) << u"octocat"_s;
    }
    void rejectedToken() {
        QFETCH(QByteArray, environmentToken);
        QFETCH(QStringList, storedTokens);
        QFETCH(int, kind);
        QFETCH(QString, text);

        const QString hostsPath = m_gh->configDirectory() + u"/hosts.yml"_s;
        // Rows without stored tokens leave hosts.yml unwritten, so GH_TOKEN is the only token the
        // row provides.
        if (!storedTokens.isEmpty()) {
            QByteArray hosts = "github.com:\n    users:\n";
            for (const QString& token : storedTokens)
                hosts += "        " + token.section(u'-', 0, 0).toUtf8() +
                         ":\n            oauth_token: " + token.toUtf8() + '\n';
            // The entries after the users map name the active account, taken from the first stored
            // token. With {"mona-rest401", "octocat-good"} both accounts are listed under users,
            // while user is mona and oauth_token is mona-rest401.
            hosts += "    git_protocol: https\n    oauth_token: " + storedTokens.at(0).toUtf8() +
                     "\n    user: " + storedTokens.at(0).section(u'-', 0, 0).toUtf8() + '\n';
            // The file is local to this block, so it is flushed and closed at the closing brace,
            // before gh is started and reads it.
            QFile file(hostsPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(hosts);
        }
        if (environmentToken.isEmpty())
            m_gh->signOut();
        else
            m_gh->signIn(environmentToken);

        // The end of the token decides the answer, so two accounts checked in the same gh run can
        // be treated differently.
        server().route(u"GET"_s, u"/"_s, [](const RecordedRequest& request) {
            if (request.header("authorization").endsWith("-rest401"))
                return FakeReply::restError(401, u"Bad credentials"_s);
            // gh reads the scopes of a token from this response header.
            return FakeReply::json(QJsonObject{}).withHeader("X-OAuth-Scopes", "repo, read:org");
        });
        // The login comes from the token in the request and not from a fixed value, so each
        // account is reported under its own name. A "rest401" token is still answered here, which
        // is why its failure text can name the account.
        server().routeGraphQL(u"UserCurrent"_s, [](const RecordedRequest& request) {
            if (request.header("authorization").endsWith("-graphql401"))
                return FakeReply::restError(401, u"Bad credentials"_s);
            return FakeReply::graphQL(
                QJsonObject{{u"viewer"_s, QJsonObject{{u"login"_s, loginOf(request)}}}});
        });

        const auto outcome = awaitOutcome(provider()->authenticationStatus({}));
        QVERIFY(outcome.value);
        QCOMPARE(int(outcome.value->kind()), kind);
        // A success is checked by its account and a failure by its message, so the text column
        // means one or the other depending on kind. For failures each "@" is replaced by the path
        // of hosts.yml, which is known only once the environment exists.
        if (kind == int(AuthenticationStatus::Kind::authenticated))
            QCOMPARE(outcome.value->account(), std::optional<QString>(text));
        else
            QCOMPARE(outcome.value->message(), QString(text).replace(u"@"_s, hostsPath));
        // Guards against a verdict reached without asking the server at all.
        QVERIFY(!server().requests().isEmpty());
    }

    void rejectedActiveFlagIsAskedOnce() {
        server().setViewerLogin(u"mona"_s);
        const auto runner = std::make_shared<RecordingRunner>(30s);
        // Both checks must go through this one object, because it is the provider that remembers
        // that the flag was rejected.
        GitHubProvider checking(u"github.com"_s, GhTestEnvironment::ghPath(), runner, m_log);
        const QStringList withoutFlag{u"auth"_s, u"status"_s, u"--hostname"_s, u"github.com"_s};

        const auto first = awaitOutcome(checking.authenticationStatus({}));
        QCOMPARE(*first.value, AuthenticationStatus::authenticated(u"mona"_s));
        // This gh rejects "--active" and is asked again without it.
        QCOMPARE(runner->calls.size(), 2);
        QCOMPARE(runner->calls.at(1), withoutFlag);

        const auto second = awaitOutcome(checking.authenticationStatus({}));
        QCOMPARE(*second.value, AuthenticationStatus::authenticated(u"mona"_s));
        // The total rises from 2 to 3: the second check goes straight to the form without the
        // flag.
        QCOMPARE(runner->calls.size(), 3);
        QCOMPARE(runner->calls.at(2), withoutFlag);
        // Two successful runs make two viewer queries, so the status itself is asked for afresh
        // and only the knowledge about the flag is kept.
        QCOMPARE(server().graphQLRequests(u"viewer"_s).size(), 2);
    }

    void signedOut() {
        m_gh->signOut();
        const auto outcome = awaitOutcome(provider()->authenticationStatus({}));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->kind(), AuthenticationStatus::Kind::notAuthenticated);
        QVERIFY2(outcome.value->message().startsWith(u"You are not logged into any"_s),
                 qPrintable(outcome.value->message()));
        // The complaint about the rejected flag belongs to the first run and must not reach the
        // user in place of the real answer.
        QVERIFY(!outcome.value->message().contains(u"--active"_s));
        QVERIFY(server().requests().isEmpty());
    }

    void ghMissing() {
        // No path stands for a gh that was never found. The result is a fixed hint, and it is
        // unavailable rather than notAuthenticated, since nothing is known about the login.
        GitHubProvider absent(u"github.com"_s, std::nullopt,
                              std::make_shared<ProcessCommandRunner>(30s), m_log);
        const auto status = awaitOutcome(absent.authenticationStatus({}));
        QCOMPARE(*status.value,
                 AuthenticationStatus::unavailable(
                     u"GitHub CLI (gh) was not found. Install it, then run gh auth login."_s));

        // A location that was right once but is gone now: the launch error, worded.
        GitHubProvider gone(u"github.com"_s, m_gh->configDirectory() + u"/no-such-gh"_s,
                            std::make_shared<ProcessCommandRunner>(30s), m_log);
        const auto launch = awaitOutcome(gone.authenticationStatus({}));
        QCOMPARE(launch.value->kind(), AuthenticationStatus::Kind::unavailable);
        // Only the start is compared, because the rest is the launch error's own wording.
        QVERIFY2(launch.value->message().startsWith(u"Could not run gh auth status: "_s),
                 qPrintable(launch.value->message()));
        QVERIFY(server().requests().isEmpty());
    }

    // The expected queries list a/y before b/x although the test passes them the other way round,
    // so the provider has to sort the repositories. The two scopes differ only in the
    // review-requested:@me term.
    void searchOverThreePages_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("query");
        QTest::newRow("myself")
            << int(ReviewerScope::myself)
            << u"is:pr review-requested:@me is:open archived:false repo:a/y repo:b/x sort:updated-desc"_s;
        QTest::newRow("any")
            << int(ReviewerScope::any)
            << u"is:pr is:open archived:false repo:a/y repo:b/x sort:updated-desc"_s;
    }
    void searchOverThreePages() {
        QFETCH(int, scope);
        QFETCH(QString, query);

        // Queued replies are used up in order, one per request, which gives each of the three
        // pages its own answer. The rules reply below is a route instead and would answer any
        // number of requests.
        server().enqueueGraphQL(
            searchFragment,
            FakeReply::graphQL(searchData({pullRequestNode(1, u"R1"_s)}, true, u"Y3Vyc29yOjE="_s)));
        server().enqueueGraphQL(
            searchFragment,
            FakeReply::graphQL(searchData({pullRequestNode(2, u"R2"_s)}, true, u"Y3Vyc29yOjI="_s)));
        server().enqueueGraphQL(
            searchFragment, FakeReply::graphQL(searchData({pullRequestNode(3, u"R1"_s)}, false)));
        // R2 requires one approval, while R1 is left out and is answered as something that is not
        // a branch.
        server().routeGraphQL(rulesFragment, [](const RecordedRequest& request) {
            return rulesAnswer(request, {{u"R2"_s, 1}});
        });

        const auto outcome =
            awaitOutcome(provider()->pullRequests(ReviewerScope(scope), {u"b/x"_s, u"a/y"_s}, {}));
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));
        QCOMPARE(outcome.value->size(), 3);
        // Results keep the order of the pages, so index 1 is pull request 2 from the second page.
        QCOMPARE(outcome.value->at(1).id(),
                 (PullRequestID{u"github"_s, u"github.com"_s, u"o/r"_s, 2}));
        QCOMPARE(outcome.value->at(1).requiredApprovingReviewCount(), std::optional<qint64>(1));
        // R1 had no rule to read, so the count is absent and not 0.
        QCOMPARE(outcome.value->at(0).requiredApprovingReviewCount(), std::optional<qint64>());

        const QList<RecordedRequest> pages = server().graphQLRequests(searchFragment);
        QCOMPARE(pages.size(), 3);
        for (const RecordedRequest& page : pages) {
            // The document strings carry six characters in front of the query text that do not
            // reach the server as part of it, so the comparison starts at index 6.
            QCOMPARE(page.graphQLQuery, GitHubProvider::searchDocument().mid(6));
            QCOMPARE(page.variable(u"q"_s), query);
        }
        // The first page must leave the cursor variable out entirely, not send it as null or
        // empty. The size check below confirms that q is the only variable.
        QVERIFY(!pages.at(0).variables.contains(u"cursor"_s));
        QCOMPARE(pages.at(1).variable(u"cursor"_s), u"Y3Vyc29yOjE="_s);
        QCOMPARE(pages.at(2).variable(u"cursor"_s), u"Y3Vyc29yOjI="_s);
        QCOMPARE(pages.at(0).variables.size(), 1);

        const QList<RecordedRequest> rules = server().graphQLRequests(rulesFragment);
        QCOMPARE(rules.size(), 1);
        QCOMPARE(rules.at(0).graphQLQuery, GitHubProvider::rulesDocument().mid(6));
        // Pages 1 and 3 share R1, yet it is asked for once. The single request also shows that the
        // rules are loaded after all pages are in, not page by page.
        QCOMPARE(idsOf(rules.at(0)), (QStringList{u"R1"_s, u"R2"_s}));
        QVERIFY(server().unmatchedRequests().isEmpty());
        QCOMPARE(m_log->lines.size(), 5);
    }

    void searchFailures_data() {
        QTest::addColumn<FakeReply>("secondPage");
        QTest::addColumn<QString>("error");   // error type
        QTest::addColumn<QString>("message"); // null: only the type is checked

        QTest::newRow("HTTP 401") << FakeReply::restError(401, u"Bad credentials"_s)
                                  << u"ProviderError"_s << u"gh: Bad credentials (HTTP 401)"_s;
        QTest::newRow("HTTP 502") << FakeReply::raw("{\"message\":\"Server Error\"}", 502)
                                  << u"ProviderError"_s << u"gh: Server Error (HTTP 502)"_s;
        // Several GraphQL messages are joined by line feeds, with the "gh: " prefix only in front
        // of the first.
        QTest::newRow("GraphQL errors")
            << FakeReply::graphQL(QJsonValue::Null, {u"Something went wrong"_s, u"And more"_s})
            << u"ProviderError"_s << u"gh: Something went wrong\nAnd more"_s;
        // This is the wording of gh's own JSON parser: the "n" of "not json" looks like the start
        // of null, so the "o" after it is where the parser expected "u".
        QTest::newRow("not JSON") << FakeReply::raw("not json") << u"ProviderError"_s
                                  << u"invalid character 'o' in literal null (expecting 'u')"_s;
        QTest::newRow("truncated body")
            << FakeReply::truncated(
                   R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[]}}})", 20)
            << u"ProviderError"_s << QString();
        // The body is valid JSON but pageInfo lacks hasNextPage, so gh succeeds and it is the
        // provider's own decoding that fails. Hence the different error type.
        QTest::newRow("wrong shape")
            << FakeReply::graphQL(
                   QJsonObject{{u"search"_s, QJsonObject{{u"pageInfo"_s, QJsonObject()},
                                                         {u"nodes"_s, QJsonArray()}}}})
            << u"DecodingError"_s << QString();
        QTest::newRow("no data") << FakeReply::graphQL(QJsonValue::Null) << u"ProviderError"_s
                                 << u"GitHub returned no pull-request data."_s;
        // The node list is fine, but the page promises another one and gives a null cursor, so
        // there is no way to ask for it.
        QTest::newRow("no continuation cursor")
            << FakeReply::graphQL(searchData({pullRequestNode(2, u"R"_s)}, true))
            << u"ProviderError"_s << u"GitHub returned a page without a continuation cursor."_s;
        // "c1" is the cursor the first page already gave. Following it again could go round in
        // circles forever.
        QTest::newRow("cursor given again")
            << FakeReply::graphQL(searchData({pullRequestNode(2, u"R"_s)}, true, u"c1"_s))
            << u"ProviderError"_s
            << u"GitHub returned a continuation cursor it had already given."_s;
        QTest::newRow("time-out") << FakeReply::hang() << u"ProviderError"_s
                                  << u"GitHub CLI request timed out."_s;
    }
    void searchFailures() {
        QFETCH(FakeReply, secondPage);
        QFETCH(QString, error);
        QFETCH(QString, message);

        // The first page always succeeds, so each row fails with one good pull request already in
        // hand. That partial result must be dropped and not returned.
        server().enqueueGraphQL(searchFragment, FakeReply::graphQL(searchData(
                                                    {pullRequestNode(1, u"R"_s)}, true, u"c1"_s)));
        server().enqueueGraphQL(searchFragment, secondPage);
        server().routeGraphQL(
            rulesFragment, [](const RecordedRequest& request) { return rulesAnswer(request, {}); });

        // The hanging row gets a short limit because it has to run into it. The other rows get a
        // long one, so that a slow machine does not turn their expected error into a time-out.
        const bool hangs = secondPage.delivery == FakeReply::Delivery::hang;
        const auto outcome = awaitOutcome(
            provider(hangs ? 10s : 60s)->pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        // Checked first, because an outcome that is still pending has no value either and would
        // look like a failure.
        QVERIFY(outcome.done);
        QVERIFY2(!outcome.value, "a failed page gave a result");
        if (error == u"ProviderError"_s)
            QVERIFY2(outcome.failedWith<ProviderError>(), qPrintable(outcome.errorText));
        else
            QVERIFY2(outcome.failedWith<DecodingError>(), qPrintable(outcome.errorText));
        // The test is for a null string, not an empty one: rows with QString() check only that
        // some text is there.
        if (!message.isNull())
            QCOMPARE(outcome.errorText, message);
        else
            QVERIFY(!outcome.errorText.trimmed().isEmpty());
        // Exactly two requests: the failed page is not tried again and no third page is asked for.
        QCOMPARE(server().graphQLRequests(searchFragment).size(), 2);
        QVERIFY(server().graphQLRequests(rulesFragment).isEmpty());
    }

    void cancelledWhileGhWaits() {
        server().enqueueGraphQL(searchFragment, FakeReply::hang());
        std::stop_source stop;
        // Shared, because the task finishes in a later statement and writes its result here while
        // the test waits.
        auto outcome = std::make_shared<Outcome<QList<PullRequest>>>();
        std::unique_ptr<GitHubProvider> searching = provider();
        collectOutcome(searching->pullRequests(ReviewerScope::any, {u"o/r"_s}, stop.get_token()),
                       outcome);
        // Cancelling before the request arrives would test a call that had not got as far as gh
        // waiting for an answer.
        QTRY_COMPARE_WITH_TIMEOUT(server().graphQLRequests(searchFragment).size(), 1, 60000);
        stop.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 60000);
        // The error type matters, because the provider's own 30-second limit would also end the
        // wait, but with a ProviderError.
        QVERIFY(outcome->failedWith<CancellationError>());
    }

    void rulesFailurePassesStandardErrorUnchanged() {
        server().enqueueGraphQL(
            searchFragment, FakeReply::graphQL(searchData({pullRequestNode(1, u"R"_s)}, false)));
        server().enqueueGraphQL(rulesFragment, FakeReply::restError(502, u"Server Error"_s));

        const auto outcome =
            awaitOutcome(provider()->pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY(outcome.failedWith<ProviderError>());
        // The search itself succeeded, but its pull requests are not handed out without their rule
        // counts.
        QVERIFY(!outcome.value);
        // Unlike the search, the rules query keeps gh's text as it is, line feed included.
        QCOMPARE(outcome.errorText, u"gh: Server Error (HTTP 502)\n"_s);
        QVERIFY(!m_log->lines.last().contains(u"total="_s));
    }

    void rulesInThreeChunks() {
        QJsonArray nodes;
        QHash<QString, qint64> counts;
        for (int i = 1; i <= 120; ++i) {
            // The ids run against the pull request numbers: i = 1 gets REF_120 and i = 120 gets
            // REF_001. The provider's sorting thus becomes visible, and the padding to three
            // digits makes text order equal to number order.
            const QString id = u"REF_%1"_s.arg(121 - i, 3, 10, QChar(u'0'));
            nodes.append(pullRequestNode(i, id));
            // The counts cycle through 1, 2 and 0, so neighbouring pull requests differ and a
            // mix-up between ids shows.
            counts.insert(id, i % 3);
        }
        server().enqueueGraphQL(searchFragment, FakeReply::graphQL(searchData(nodes, false)));
        server().routeGraphQL(rulesFragment, [counts](const RecordedRequest& request) {
            return rulesAnswer(request, counts);
        });

        const auto outcome =
            awaitOutcome(provider()->pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));
        const QList<RecordedRequest> rules = server().graphQLRequests(rulesFragment);
        // 120 ids in groups of at most 50 make requests of 50, 50 and 20.
        QCOMPARE(rules.size(), 3);
        QStringList expected;
        for (int i = 1; i <= 120; ++i)
            expected.append(u"REF_%1"_s.arg(i, 3, 10, QChar(u'0')));
        QCOMPARE(idsOf(rules.at(0)), expected.mid(0, 50));
        QCOMPARE(idsOf(rules.at(1)), expected.mid(50, 50));
        QCOMPARE(idsOf(rules.at(2)), expected.mid(100, 20));
        // Checks that counts from all three answers find their way back. Pull request 1 has
        // REF_120, which is in the last request, and must get 1; pull request 3 must get a real 0,
        // not an absent count.
        for (const PullRequest& pullRequest : *outcome.value)
            QCOMPARE(pullRequest.requiredApprovingReviewCount(),
                     std::optional<qint64>(pullRequest.id().number % 3));
    }

    // The two rows sit on either side of the limit: a rule loaded 299,900 ms ago is still used,
    // while one exactly 300,000 ms old is loaded again.
    void ruleFreshness_data() {
        QTest::addColumn<qint64>("laterMilliseconds");
        QTest::addColumn<int>("rulesRequests");
        QTest::newRow("299.9 seconds later: cached") << qint64(299900) << 1;
        QTest::newRow("300 seconds later: loaded again") << qint64(300000) << 2;
    }
    void ruleFreshness() {
        QFETCH(qint64, laterMilliseconds);
        QFETCH(int, rulesRequests);

        const FakeReply page = FakeReply::graphQL(searchData({pullRequestNode(1, u"R"_s)}, false));
        // Queued twice because each poll sends its own search. The rules reply is a route, so an
        // extra rules request shows up in the count and not as an unanswered request.
        server().enqueueGraphQL(searchFragment, page);
        server().enqueueGraphQL(searchFragment, page);
        server().routeGraphQL(rulesFragment, [](const RecordedRequest& request) {
            return rulesAnswer(request, {{u"R"_s, 2}});
        });

        // One provider for both polls, since the rules are cached inside it and a new one would
        // start empty.
        std::unique_ptr<GitHubProvider> polling = provider();
        const auto first = awaitOutcome(polling->pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY2(first.value, qPrintable(first.errorText));
        // Moving m_now is enough to age the cache, so the test does not have to wait for real.
        m_now = m_now.addMSecs(laterMilliseconds);
        const auto second = awaitOutcome(polling->pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY2(second.value, qPrintable(second.errorText));
        QCOMPARE(second.value->at(0).requiredApprovingReviewCount(), std::optional<qint64>(2));
        QCOMPARE(server().graphQLRequests(searchFragment).size(), 2);
        QCOMPARE(server().graphQLRequests(rulesFragment).size(), rulesRequests);
    }

    void listingOverPages() {
        // Every entry has the same id, 1, so repeated repositories can be recognised only by their
        // full name. The null language must come out as an absent value.
        const auto repository = [](const QString& fullName, const QJsonValue& visibility) {
            return QJsonObject{{u"full_name"_s, fullName},
                               {u"visibility"_s, visibility},
                               {u"language"_s, QJsonValue::Null},
                               {u"default_branch"_s, u"main"_s},
                               {u"archived"_s, false},
                               {u"id"_s, 1}};
        };
        // The queue is matched by path alone, so the first request with its long query string and
        // the later ones with page=2 and page=3 all draw from it. The last reply has no next link,
        // which ends the listing.
        server().enqueue(u"GET"_s, u"/user/repos"_s,
                         FakeReply::json(QJsonArray{repository(u"octo/repo10"_s, u"public"_s),
                                                    repository(u"Octo/beta"_s, u"public"_s)})
                             .withNextPage(FakeGitHubServer::apiUrl(u"user/repos?page=2"_s)));
        server().enqueue(u"GET"_s, u"/user/repos"_s,
                         FakeReply::json(QJsonArray{repository(u"octo/repo9"_s, u"private"_s),
                                                    repository(u"octo/repo10"_s, u"private"_s)})
                             .withNextPage(FakeGitHubServer::apiUrl(u"user/repos?page=3"_s)));
        server().enqueue(
            u"GET"_s, u"/user/repos"_s,
            FakeReply::json(QJsonArray{repository(u"octo/alpha"_s, QJsonValue::Null)}));

        const auto outcome = awaitOutcome(provider()->repositories({}));
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));
        // The order ignores case, so Octo/beta falls between octo/alpha and octo/repo9, and it
        // compares digits as numbers, so repo9 precedes repo10. octo/repo10 came twice, public and
        // then private; one entry remains and the later one wins.
        QCOMPARE(*outcome.value,
                 (QList<RepositorySummary>{
                     {u"octo/alpha"_s, std::nullopt, std::nullopt, u"main"_s, false},
                     {u"Octo/beta"_s, u"public"_s, std::nullopt, u"main"_s, false},
                     {u"octo/repo9"_s, u"private"_s, std::nullopt, u"main"_s, false},
                     {u"octo/repo10"_s, u"private"_s, std::nullopt, u"main"_s, false}}));
        const QList<RecordedRequest> requests = server().requests(u"GET"_s, u"/user/repos"_s);
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).target,
                 u"/user/repos?per_page=100&affiliation=owner,collaborator,organization_member"_s);
    }

    void listingFailure() {
        server().enqueue(u"GET"_s, u"/user/repos"_s,
                         FakeReply::restError(403, u"Resource not accessible"_s));
        const auto outcome = awaitOutcome(provider()->repositories({}));
        QVERIFY(outcome.failedWith<ProviderError>());
        // As with the search, and unlike the rules query, the text is expected without its
        // trailing line feed.
        QCOMPARE(outcome.errorText, u"gh: Resource not accessible (HTTP 403)"_s);
    }
};

// This main uses a QCoreApplication, so the tests have an event loop but need no display. The moc
// include after it is required because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestGitHubProviderWithGh)
#include "tst_github_provider_gh.moc"
