// The provider's decisions against a scripted runner: which commands it runs, how it reads
// their results, what it logs, and how the rule cache answers.
#include "ProviderTesting.h"

#include "github_provider/GitHubProvider.h"
#include "pull_request_model/JsonDecoding.h"
#include "pull_request_model/ProviderError.h"
#include "support/StandInScript.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// CommandResult is a cell type in the ruleFailures table and, inside a QList, in the
// authentication and search tables. Qt Test stores and fetches table cells through the meta type
// system, so the type has to be known there.
Q_DECLARE_METATYPE(CommandResult)

namespace {

// The path the fixture hands to the provider. Nothing has to exist there, since the scripted
// runner stands in for real processes; the authentication test checks that it reaches the runner
// as the executable.
const QString gh = u"/opt/test/gh"_s;

// Builds one search result node with its title, link and head branch derived from the number, so 7
// gives "Change 7" and "topic-7". An empty baseRefID leaves the baseRef key out altogether, which
// makes a pull request with no base branch to ask rules for.
QJsonObject pullRequestNode(qint64 number, const QString& baseRefID = {},
                            const QString& state = u"OPEN"_s) {
    QJsonObject node{
        {u"number"_s, number},
        {u"title"_s, u"Change %1"_s.arg(number)},
        {u"url"_s, u"https://github.com/o/r/pull/%1"_s.arg(number)},
        {u"updatedAt"_s, u"2024-05-02T12:00:00Z"_s},
        {u"state"_s, state},
        {u"repository"_s, QJsonObject{{u"nameWithOwner"_s, u"o/r"_s}}},
        {u"baseRefName"_s, u"main"_s},
        {u"headRefName"_s, u"topic-%1"_s.arg(number)},
    };
    if (!baseRefID.isEmpty())
        node.insert(u"baseRef"_s, QJsonObject{{u"id"_s, baseRefID}});
    return node;
}

// Wraps nodes in the reply envelope of a search. QJsonValue() is JSON null, not undefined, so the
// default endCursor is written as an explicit null; a key is left out just for
// QJsonValue::Undefined. The same holds for issueCount, where a null shows up in the page log line
// as matches=-1.
QByteArray searchPage(const QJsonArray& nodes, bool hasNextPage,
                      const QJsonValue& endCursor = QJsonValue(),
                      const QJsonValue& issueCount = 3) {
    QJsonObject pageInfo{{u"hasNextPage"_s, hasNextPage}};
    if (!endCursor.isUndefined())
        pageInfo.insert(u"endCursor"_s, endCursor);
    QJsonObject search{{u"pageInfo"_s, pageInfo}, {u"nodes"_s, nodes}};
    if (!issueCount.isUndefined())
        search.insert(u"issueCount"_s, issueCount);
    // The bytes depend only on the arguments, so searchPages can build the same page a second time
    // and compare its size with the logged byte count.
    return QJsonDocument(QJsonObject{{u"data"_s, QJsonObject{{u"search"_s, search}}}})
        .toJson(QJsonDocument::Compact);
}

/// A rules reply giving every id of the request its count from `counts` (ids missing there
/// answer as empty objects, which is how GitHub answers an id that is not a branch).
CommandResult rulesReply(const ScriptedCommandRunner::Call& call,
                         const QHash<QString, qint64>& counts) {
    // Nodes are appended in the order of the ids in the request, one per id, so the reply lines up
    // with the request by position as well as by id.
    QJsonArray nodes;
    for (const QString& argument : call.arguments) {
        if (!argument.startsWith(u"ids[]="_s))
            continue;
        // Drops the six characters of "ids[]=", so "ids[]=R1" becomes "R1".
        const QString id = argument.mid(6);
        // An unknown id still takes up a place in the reply. Skipping it would shift the later
        // nodes against the ids that were asked for.
        if (!counts.contains(id)) {
            nodes.append(QJsonObject());
            continue;
        }
        nodes.append(
            QJsonObject{{u"id"_s, id},
                        {u"refUpdateRule"_s,
                         QJsonObject{{u"requiredApprovingReviewCount"_s, counts.value(id)}}}});
    }
    return CommandResult{
        0, QJsonDocument(QJsonObject{{u"data"_s, QJsonObject{{u"nodes"_s, nodes}}}}).toJson(), {}};
}

// Collects the ids of a rules command in the order they were sent. It takes the argument after
// each "-F"; the query document follows a lower-case "-f", so it is not picked up. The loop stops
// one short of the end, which keeps the look at i + 1 in range, even for an empty list.
QStringList idsOf(const ScriptedCommandRunner::Call& call) {
    QStringList ids;
    for (qsizetype i = 0; i + 1 < call.arguments.size(); ++i) {
        if (call.arguments.at(i) == u"-F"_s)
            ids.append(call.arguments.at(i + 1).mid(6));
    }
    return ids;
}

// Wires a provider to a scripted runner, a capturing log and a clock the test can move. Members
// are initialised in the order they are declared, so runner, log and now have to stay above
// provider, which is built from them. The clock lambda holds this, so a fixture must stay where it
// was created for as long as its provider, or a copy of that provider, may ask for the time.
struct Fixture {
    std::shared_ptr<ScriptedCommandRunner> runner = std::make_shared<ScriptedCommandRunner>();
    std::shared_ptr<CapturingLogSink> log = std::make_shared<CapturingLogSink>();
    // A fixed start in UTC keeps the cache tests independent of the real clock and the local time
    // zone. Assigning to it later moves the provider's time, because the lambda reads it anew on
    // each call.
    QDateTime now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    GitHubProvider provider{u"github.com"_s, gh, runner, log, [this] { return now; }};
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot named like another plus "_data"
// supplies the rows for that other one. Tests build their own provider and runner, so scripted
// results and cached rules do not carry over between tests or rows.
class TestGitHubProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identity() {
        Fixture fixture;
        QCOMPARE(fixture.provider.id(), u"github"_s);
        QCOMPARE(fixture.provider.displayName(), u"GitHub"_s);
        QCOMPARE(fixture.provider.host(), u"github.com"_s);
    }

    void findGH_data() {
        QTest::addColumn<QStringList>("executables"); // relative to a temporary folder
        QTest::addColumn<QStringList>("plainFiles");
        QTest::addColumn<QStringList>("fixedPlaces");
        QTest::addColumn<QString>("path");     // "@" stands for the temporary folder; null: no PATH
        QTest::addColumn<QString>("expected"); // relative; empty: none

        // The PATH splits at the colons into "@/a", an empty entry and "@/b/". The fixed place is
        // listed but not created, so the search has to move on to PATH, where the first entry
        // holds the file.
        QTest::newRow("PATH entries as written")
            << QStringList{u"a/gh"_s} << QStringList() << QStringList{u"fixed/gh"_s}
            << u"@/a::@/b/"_s << u"a/gh"_s;
        // The entry "@/b/" is joined with "/gh" as it stands, hence the double slash in the
        // result. The empty entry before it must yield no hit.
        QTest::newRow("trailing slash doubles")
            << QStringList{u"b/gh"_s} << QStringList() << QStringList{u"fixed/gh"_s}
            << u"@/a::@/b/"_s << u"b//gh"_s;
        QTest::newRow("fixed place wins over PATH")
            << QStringList{u"a/gh"_s, u"fixed/gh"_s} << QStringList() << QStringList{u"fixed/gh"_s}
            << u"@/a"_s << u"fixed/gh"_s;
        // The order of the list decides: "two" comes before "one" because it is listed first,
        // although both files exist.
        QTest::newRow("fixed places in order")
            << QStringList{u"one/gh"_s, u"two/gh"_s} << QStringList()
            << QStringList{u"two/gh"_s, u"one/gh"_s} << u"@/a"_s << u"two/gh"_s;
        // fixed/gh exists here but has no execute permission. The search must pass over it and
        // carry on with PATH instead of stopping at the first file it finds.
        QTest::newRow("not executable is skipped")
            << QStringList{u"a/gh"_s} << QStringList{u"fixed/gh"_s} << QStringList{u"fixed/gh"_s}
            << u"@/a"_s << u"a/gh"_s;
        // The candidate is the folder "dir", which findGH creates for all rows. Folders normally
        // carry the execute permission, so a test of that permission alone would accept it.
        QTest::newRow("folder named gh is skipped")
            << QStringList() << QStringList() << QStringList{u"dir"_s} << u"@/a"_s << QString();
        QTest::newRow("nothing anywhere") << QStringList() << QStringList()
                                          << QStringList{u"fixed/gh"_s} << u"@/a"_s << QString();
        // A null path leaves the variable out of the environment. a/gh exists, but nothing points
        // to it, so the result is empty.
        QTest::newRow("no PATH") << QStringList{u"a/gh"_s} << QStringList()
                                 << QStringList{u"fixed/gh"_s} << QString() << QString();
    }
    void findGH() {
        QFETCH(QStringList, executables);
        QFETCH(QStringList, plainFiles);
        QFETCH(QStringList, fixedPlaces);
        QFETCH(QString, path);
        QFETCH(QString, expected);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        QDir(root.path()).mkpath(u"dir"_s);
        // QVERIFY inside a lambda returns from the lambda: a failed write marks the test as failed
        // while the body carries on.
        const auto makeFile = [&root](const QString& relative, bool executable) {
            QVERIFY(writeStandInScript(root.filePath(relative), {}, executable));
        };
        for (const QString& file : executables)
            makeFile(file, true);
        for (const QString& file : plainFiles)
            makeFile(file, false);

        QStringList places;
        for (const QString& place : fixedPlaces)
            places.append(root.filePath(place));
        // Starts out empty rather than as a copy of the process environment, so a real gh on the
        // machine's PATH cannot influence the result.
        QProcessEnvironment environment;
        // Tests for null, not for empty, because null is how a row says that PATH is unset. The
        // copy is needed since replace changes the string in place.
        if (!path.isNull())
            environment.insert(u"PATH"_s, QString(path).replace(u"@"_s, root.path()));

        const std::optional<QString> found = GitHubProvider::findGH(environment, places);
        // The expected path is put together as plain text and compared character by character, so
        // "b//gh" and "b/gh" count as different results.
        QCOMPARE(found, expected.isEmpty() ? std::nullopt
                                           : std::optional<QString>(root.path() + u'/' + expected));
    }

    void authentication_data() {
        // The results are queued in the order the runner hands them out, one per expected run, so
        // the length of the list and the runs column have to agree.
        QTest::addColumn<QList<CommandResult>>("results");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text"); // the account ("<none>" for none) or the message
        QTest::addColumn<int>("runs");

        const auto ok = [](QByteArray out, QByteArray err = {}) {
            return CommandResult{0, out, err};
        };
        const auto failed = [](QByteArray err) { return CommandResult{1, {}, err}; };
        using K = AuthenticationStatus::Kind;

        // The three escaped bytes are a check mark in UTF-8. The name ends at the next white
        // space, so "(GH_TOKEN)" is not part of it.
        QTest::newRow("login on standard output")
            << QList{ok("github.com\n  \xe2\x9c\x93 Logged in to github.com account octocat "
                        "(GH_TOKEN)\n")}
            << int(K::authenticated) << u"octocat"_s << 1;
        // The text comes on standard error here. Letter case is ignored, the run of blanks before
        // the name is skipped, and the tab ends the name.
        QTest::newRow("any letter case, more words")
            << QList{ok({}, "Logged in to github.com ACCOUNT   mona\tfurther words")}
            << int(K::authenticated) << u"mona"_s << 1;
        QTest::newRow("login ends the text")
            << QList{ok("account bob")} << int(K::authenticated) << u"bob"_s << 1;
        // The pattern matches, but only white space follows it. That still counts as logged in,
        // without an account name, rather than as a failure.
        QTest::newRow("nothing after the match")
            << QList{ok("account \n \t")} << int(K::authenticated) << u"<none>"_s << 1;
        QTest::newRow("no match") << QList{ok("Logged in to github.com")} << int(K::authenticated)
                                  << u"<none>"_s << 1;
        // Neither "accounts:" nor "account:x" has a blank right after "account", so no name may be
        // taken from either.
        QTest::newRow("blank is part of the pattern")
            << QList{ok("accounts: account:x")} << int(K::authenticated) << u"<none>"_s << 1;
        // Shows the order in which the two streams are joined: "first account " followed by "zed
        // rest" gives zed. The other way round, "account " would stand at the end and no name
        // would be found.
        QTest::newRow("standard error before standard output")
            << QList{ok("zed rest", "first account ")} << int(K::authenticated) << u"zed"_s << 1;
        QTest::newRow("not logged in, empty standard error")
            << QList{failed({})} << int(K::notAuthenticated) << u"GitHub CLI is not logged in."_s
            << 1;
        QTest::newRow("not logged in, white space around one line")
            << QList{failed(" \n\tYou are not logged into any GitHub hosts.\n \n")}
            << int(K::notAuthenticated) << u"You are not logged into any GitHub hosts."_s << 1;
        // An exit status other than 0 decides the matter. The account on standard output is not
        // read, and since standard error is empty the default message is used.
        QTest::newRow("standard output ignored on failure")
            << QList{CommandResult{2, "account octocat", ""}} << int(K::notAuthenticated)
            << u"GitHub CLI is not logged in."_s << 1;
        // The byte 0xff cannot occur in UTF-8, so decoding puts U+FFFD in its place and the rest
        // of the message survives.
        QTest::newRow("invalid UTF-8 repaired")
            << QList{failed("bad \xff byte")} << int(K::notAuthenticated) << u"bad \uFFFD byte"_s
            << 1;
        // The rejected flag leads to a second run without it, and the answer comes from that run
        // alone.
        QTest::newRow("old gh: asks again without --active")
            << QList{failed("unknown flag: --active\n\nUsage:  gh auth status [flags]\n"),
                     ok("Logged in to github.com account octocat")}
            << int(K::authenticated) << u"octocat"_s << 2;
        QTest::newRow("old gh, not logged in")
            << QList{failed("unknown flag: --active\n"),
                     failed("You are not logged into any GitHub hosts.\n")}
            << int(K::notAuthenticated) << u"You are not logged into any GitHub hosts."_s << 2;
        // The retry depends on the name of the flag. An unknown flag other than --active is
        // reported as it stands, after a single run.
        QTest::newRow("other failures are not retried")
            << QList{failed("unknown flag: --verbose\n")} << int(K::notAuthenticated)
            << u"unknown flag: --verbose"_s << 1;
        // The complaint about the flag counts only together with a failing exit status. With
        // status 0 the text is searched for an account like any other, which gives x.
        QTest::newRow("the flag text on success is not a rejection")
            << QList{ok("unknown flag: --active account x")} << int(K::authenticated) << u"x"_s
            << 1;

        // gh 2.46 exits 0 when a token is rejected; the first account block is the active one.
        const QByteArray rejected = "github.com\n"
                                    "  X Failed to log in to github.com account mona (GH_TOKEN)\n"
                                    "  - Active account: true\n"
                                    "  - The token in GH_TOKEN is invalid.\n";
        // Has no "github.com" header line, so it can follow another account block within the same
        // host section.
        const QByteArray valid =
            "  \xe2\x9c\x93 Logged in to github.com account octocat (hosts.yml)\n"
            "  - Active account: false\n"
            "  - Token: ***\n";
        // The message expected for the rejected block: the host header is gone, each line is
        // trimmed, and the line breaks between them are kept.
        const QString rejection = u"X Failed to log in to github.com account mona (GH_TOKEN)\n"
                                  u"- Active account: true\n"
                                  u"- The token in GH_TOKEN is invalid."_s;
        QTest::newRow("active account rejected")
            << QList{ok(rejected)} << int(K::notAuthenticated) << rejection << 1;
        // The valid account comes second, so it does not rescue the result, and none of its lines
        // may leak into the message.
        QTest::newRow("active account rejected, a valid one after it")
            << QList{ok(rejected + "\n" + valid)} << int(K::notAuthenticated) << rejection << 1;
        // mid(11) cuts off "github.com\n", ten characters and a line feed, so that the joined text
        // has a single header. The first block is valid and decides the outcome.
        QTest::newRow("active account valid, a rejected one after it")
            << QList{ok("github.com\n" + valid + "\n" + rejected.mid(11))} << int(K::authenticated)
            << u"octocat"_s << 1;
        // A rejection has to be recognised without the word "account"; otherwise this output would
        // pass as logged in with no name.
        QTest::newRow("rejected without an account name")
            << QList{ok("github.com\n  X Failed to log in to github.com using token (GH_TOKEN)\n"
                        "  - The token in GH_TOKEN is invalid.\n")}
            << int(K::notAuthenticated)
            << u"X Failed to log in to github.com using token (GH_TOKEN)\n"
               u"- The token in GH_TOKEN is invalid."_s
            << 1;
        // The terminal colour codes surround both the mark and the name. They must be gone before
        // the line is recognised, and they must not appear in the message.
        QTest::newRow("coloured marks")
            << QList{ok("github.com\n  \x1b[31mX\x1b[0m Failed to log in to github.com account "
                        "\x1b[1mmona\x1b[0m (GH_TOKEN)\n")}
            << int(K::notAuthenticated)
            << u"X Failed to log in to github.com account mona (GH_TOKEN)"_s << 1;
        // The second run exits with 0, so its output needs the same check for a rejected account
        // as a first run gets.
        QTest::newRow("old gh, active account rejected")
            << QList{failed("unknown flag: --active\n"), ok(rejected + "\n" + valid)}
            << int(K::notAuthenticated) << rejection << 2;
    }
    void authentication() {
        QFETCH(QList<CommandResult>, results);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, runs);

        Fixture fixture;
        for (const CommandResult& result : results)
            fixture.runner->add(result);
        const Outcome<AuthenticationStatus> outcome =
            awaitOutcome(fixture.provider.authenticationStatus({}));
        QVERIFY(outcome.done);
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));
        // The table holds the kind as an int, hence the conversion on both sides.
        QCOMPARE(int(outcome.value->kind()), kind);
        if (kind == int(AuthenticationStatus::Kind::authenticated))
            QCOMPARE(outcome.value->account().value_or(u"<none>"_s), text);
        else
            QCOMPARE(outcome.value->message(), text);

        // A wrong count ends the test here, which keeps the at(0) and at(1) below within the list.
        QCOMPARE(fixture.runner->calls.size(), runs);
        const QStringList first{u"auth"_s, u"status"_s, u"--hostname"_s, u"github.com"_s,
                                u"--active"_s};
        QCOMPARE(fixture.runner->calls.at(0).executable, gh);
        QCOMPARE(fixture.runner->calls.at(0).arguments, first);
        // The first four arguments are the same command without --active; nothing else may change
        // in the retry.
        if (runs == 2)
            QCOMPARE(fixture.runner->calls.at(1).arguments, first.mid(0, 4));
        QVERIFY(fixture.log->lines.isEmpty());
    }

    // The first request uses up two scripted results, the failure and the retry. After that each
    // request should take one, so the number of calls goes 2, 3, 4; a provider that forgot the
    // rejection would start again with the flag.
    void rejectedActiveFlagIsRemembered() {
        Fixture fixture;
        fixture.runner->addFailure(1, "unknown flag: --active\n\nUsage:  gh auth status [flags]\n");
        fixture.runner->addSuccess("Logged in to github.com account octocat");
        fixture.runner->addSuccess("Logged in to github.com account octocat");
        fixture.runner->addSuccess("Logged in to github.com account octocat");
        const QStringList withoutFlag{u"auth"_s, u"status"_s, u"--hostname"_s, u"github.com"_s};

        const auto first = awaitOutcome(fixture.provider.authenticationStatus({}));
        QCOMPARE(*first.value, AuthenticationStatus::authenticated(u"octocat"_s));
        QCOMPARE(fixture.runner->calls.size(), 2);
        const auto second = awaitOutcome(fixture.provider.authenticationStatus({}));
        QCOMPARE(*second.value, AuthenticationStatus::authenticated(u"octocat"_s));
        QCOMPARE(fixture.runner->calls.size(), 3);
        QCOMPARE(fixture.runner->calls.at(2).arguments, withoutFlag);

        // A copy made later knows it too.
        GitHubProvider copy = fixture.provider;
        // The copy uses the same runner, so its command appears as the fourth call. It goes out
        // without the flag at the first attempt.
        const auto third = awaitOutcome(copy.authenticationStatus({}));
        QCOMPARE(*third.value, AuthenticationStatus::authenticated(u"octocat"_s));
        QCOMPARE(fixture.runner->calls.size(), 4);
        QCOMPARE(fixture.runner->calls.at(3).arguments, withoutFlag);
    }

    void authenticationFailures_data() {
        QTest::addColumn<int>("failure"); // 0 time-out, 1 launch, 2 cancellation
        QTest::addColumn<QString>("message");

        QTest::newRow("time-out")
            << 0 << u"Could not run gh auth status: GitHub CLI request timed out."_s;
        QTest::newRow("launch") << 1 << u"Could not run gh auth status: execve failed"_s;
        QTest::newRow("cancelled")
            << 2 << u"Could not run gh auth status: The operation was cancelled."_s;
    }
    // An exception from the runner does not escape from authenticationStatus. A time-out, a launch
    // error and even a cancellation become an ordinary value of the kind unavailable, with the
    // command named in front of the reason. A search, by contrast, passes such errors on.
    void authenticationFailures() {
        QFETCH(int, failure);
        QFETCH(QString, message);
        Fixture fixture;
        // The return type has to be written out: all paths throw, so the compiler would otherwise
        // deduce void.
        fixture.runner->addStep([failure](const ScriptedCommandRunner::Call&) -> CommandResult {
            if (failure == 0)
                throw ProviderError(u"GitHub CLI request timed out."_s);
            if (failure == 1)
                throw std::runtime_error("execve failed");
            throw CancellationError();
        });
        const Outcome<AuthenticationStatus> outcome =
            awaitOutcome(fixture.provider.authenticationStatus({}));
        QVERIFY(outcome.value);
        QCOMPARE(*outcome.value, AuthenticationStatus::unavailable(message));
    }

    // With no executable the three calls differ: the authentication status is a value that tells
    // the user what to install, while the repository list and the search fail with ProviderError.
    // None of them reaches the runner or the log.
    void withoutExecutable() {
        auto runner = std::make_shared<ScriptedCommandRunner>();
        auto log = std::make_shared<CapturingLogSink>();
        GitHubProvider provider(u"github.com"_s, std::nullopt, runner, log);

        const auto status = awaitOutcome(provider.authenticationStatus({}));
        QCOMPARE(*status.value,
                 AuthenticationStatus::unavailable(
                     u"GitHub CLI (gh) was not found. Install it, then run gh auth login."_s));
        const auto listing = awaitOutcome(provider.repositories({}));
        QVERIFY(listing.failedWith<ProviderError>());
        QCOMPARE(listing.errorText, u"GitHub CLI (gh) was not found."_s);
        // Not found comes before the empty-set shortcut.
        const auto search = awaitOutcome(provider.pullRequests(ReviewerScope::any, {}, {}));
        QVERIFY(search.failedWith<ProviderError>());
        QCOMPARE(search.errorText, u"GitHub CLI (gh) was not found."_s);
        QVERIFY(runner->calls.isEmpty());
        QVERIFY(log->lines.isEmpty());
    }

    // The output is one JSON object per line, the form the --jq filter in listing() asks for. A
    // row expects either a list of names or an error, not both.
    void listing_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("fullNames");
        QTest::addColumn<QString>("error"); // null: no failure

        QTest::newRow("empty") << QByteArray() << QStringList() << QString();
        QTest::newRow("only line feeds") << QByteArray("\n\n\n") << QStringList() << QString();
        // Runs of digits compare as numbers, so repo9 comes before repo10 although "1" sorts
        // before "9" as text. Ignoring case puts "Owner/beta" between two names with a small
        // "owner". The blank line in the middle is skipped.
        QTest::newRow("natural, case-insensitive order")
            << QByteArray(R"({"repository":"owner/repo10","archived":false}
{"repository":"Owner/beta","archived":false}
{"repository":"owner/repo9","archived":false}

{"repository":"owner/Alpha","archived":true}
)") << QStringList{u"owner/Alpha"_s, u"Owner/beta"_s, u"owner/repo9"_s, u"owner/repo10"_s}
            << QString();
        // A part that is "." or "..", a blank inside a name and a second slash each disqualify an
        // entry. Such entries are dropped one by one, without failing the whole list.
        QTest::newRow("names GitHub does not give are left out")
            << QByteArray(R"({"repository":"octo/..","archived":false}
{"repository":"octo/app","archived":false}
{"repository":"octo/a b","archived":false}
{"repository":"octo/x/y","archived":false}
{"repository":"./app","archived":false}
)") << QStringList{u"octo/app"_s}
            << QString();
        // The first line is fine and the second is not. One undecodable line fails the whole
        // request, so no partial list comes back.
        QTest::newRow("missing archived")
            << QByteArray("{\"repository\":\"o/a\",\"archived\":false}\n{\"repository\":\"o/b\"}\n")
            << QStringList() << u"archived"_s;
        QTest::newRow("null repository") << QByteArray(R"({"repository":null,"archived":false})")
                                         << QStringList() << u"repository"_s;
        QTest::newRow("archived as text") << QByteArray(R"({"repository":"o/a","archived":"no"})")
                                          << QStringList() << u"archived"_s;
        QTest::newRow("not JSON") << QByteArray("o/a\n") << QStringList() << QString(u""_s);
    }
    void listing() {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, fullNames);
        QFETCH(QString, error);

        Fixture fixture;
        fixture.runner->addSuccess(output);
        const Outcome<QList<RepositorySummary>> outcome =
            awaitOutcome(fixture.provider.repositories({}));
        QVERIFY(outcome.done);
        QCOMPARE(fixture.runner->calls.size(), 1);
        // The whole command is compared, so a change to the page size, the affiliation filter or
        // the white space in the --jq program has to be made here too.
        QCOMPARE(
            fixture.runner->calls.at(0).arguments,
            (QStringList{
                u"api"_s, u"--hostname"_s, u"github.com"_s,
                u"user/repos?per_page=100&affiliation=owner,collaborator,organization_member"_s,
                u"--paginate"_s, u"--jq"_s,
                u".[] | {\n  repository: .full_name,\n  visibility,\n  language,\n  default_branch,\n  archived\n}"_s}));
        // A null error cell means that the row should succeed. In the other rows the cell holds a
        // piece of the message, here the name of the offending field, so the full wording may
        // vary.
        if (!error.isNull()) {
            QVERIFY(!outcome.value);
            QVERIFY(outcome.failedWith<DecodingError>());
            QVERIFY2(outcome.errorText.contains(error), qPrintable(outcome.errorText));
            return;
        }
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));
        QStringList names;
        for (const RepositorySummary& summary : *outcome.value)
            names.append(summary.fullName);
        QCOMPARE(names, fullNames);
    }

    // o/a appears twice and the last line wins as a whole: archived becomes false, and the
    // language and default branch of the first line are not carried over. A null field and a
    // missing one both read as no value, and the unknown key "extra" does no harm.
    void listingFields() {
        Fixture fixture;
        fixture.runner->addSuccess(
            R"({"repository":"o/a","visibility":"PRIVATE","language":"C++","default_branch":"main","archived":true,"extra":1}
{"repository":"o/b","visibility":null,"language":null,"archived":false}
{"repository":"o/a","visibility":"public","archived":false}
)");
        const auto outcome = awaitOutcome(fixture.provider.repositories({}));
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));
        QCOMPARE(*outcome.value, (QList<RepositorySummary>{
                                     {u"o/a"_s, u"public"_s, std::nullopt, std::nullopt, false},
                                     {u"o/b"_s, std::nullopt, std::nullopt, std::nullopt, false}}));
    }

    void listingFailures_data() {
        QTest::addColumn<QByteArray>("standardError");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << u"gh could not load repositories."_s;
        QTest::newRow("white space only")
            << QByteArray(" \n") << u"gh could not load repositories."_s;
        QTest::newRow("trimmed") << QByteArray("gh: Resource not accessible (HTTP 403)\n")
                                 << u"gh: Resource not accessible (HTTP 403)"_s;
    }
    void listingFailures() {
        QFETCH(QByteArray, standardError);
        QFETCH(QString, message);
        Fixture fixture;
        // Standard output holds a valid repository on purpose. With exit status 1 it must be
        // ignored rather than returned as a short list.
        fixture.runner->add(
            CommandResult{1, R"({"repository":"o/a","archived":false})", standardError});
        const auto outcome = awaitOutcome(fixture.provider.repositories({}));
        QVERIFY(outcome.failedWith<ProviderError>());
        QCOMPARE(outcome.errorText, message);
    }

    void searchString_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("repositories");
        QTest::addColumn<QString>("expected");

        // The repositories arrive as a set, which has no order of its own, so they are sorted to
        // make the query repeatable: b/x and a/y come out as a/y, b/x. Asking for one's own
        // reviews adds the review-requested term and changes nothing else.
        QTest::newRow("myself")
            << int(ReviewerScope::myself) << QStringList{u"b/x"_s, u"a/y"_s}
            << u"is:pr review-requested:@me is:open archived:false repo:a/y repo:b/x sort:updated-desc"_s;
        QTest::newRow("any") << int(ReviewerScope::any) << QStringList{u"o/r"_s}
                             << u"is:pr is:open archived:false repo:o/r sort:updated-desc"_s;
        // Plain code order puts A (65) and B (66) before a (97). A/b and a/b stay two separate
        // entries, since the case is kept.
        QTest::newRow("upper case first, case kept")
            << int(ReviewerScope::any) << QStringList{u"a/b"_s, u"A/b"_s, u"B/a"_s}
            << u"is:pr is:open archived:false repo:A/b repo:B/a repo:a/b sort:updated-desc"_s;
        // The order is z, U+00E9, U+FF21, U+1F600. Comparing UTF-16 units would swap the last two,
        // because U+1F600 is stored as a surrogate pair starting with 0xD83D, which is below
        // 0xFF21.
        QTest::newRow("code points, not the user's language")
            << int(ReviewerScope::any)
            << QStringList{u"o/\u00e9"_s, u"o/z"_s, u"o/\U0001F600"_s, u"o/\uFF21"_s}
            << u"is:pr is:open archived:false repo:o/z repo:o/\u00e9 repo:o/\uFF21 repo:o/\U0001F600 sort:updated-desc"_s;
    }
    void searchString() {
        QFETCH(int, scope);
        QFETCH(QStringList, repositories);
        QFETCH(QString, expected);
        QCOMPARE(
            GitHubProvider::searchString(ReviewerScope(scope),
                                         QSet<QString>(repositories.cbegin(), repositories.cend())),
            expected);
    }

    // Without repositories the query would have no repo: term to limit it, so the answer is an
    // empty list straight away. Not even the query line is logged.
    void emptyRepositorySet() {
        Fixture fixture;
        const auto outcome =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::myself, {}, {}));
        QVERIFY(outcome.value);
        QVERIFY(outcome.value->isEmpty());
        QVERIFY(fixture.runner->calls.isEmpty());
        QVERIFY(fixture.log->lines.isEmpty());
    }

    // Follows a full search: three pages, then one rules query. The pages mix in a merged pull
    // request, an empty node, one without a base branch and a repeated one, so that the result,
    // the commands and the log can each show what they count and what they leave out.
    void searchPages() {
        Fixture fixture;
        fixture.runner->addSuccess(
            searchPage({pullRequestNode(1, u"R1"_s), pullRequestNode(2, u"R2"_s, u"MERGED"_s)},
                       true, u"c1"_s));
        // An empty cursor is still a cursor: as hasNextPage is true, the third run must send
        // "cursor=" and go on. The null issueCount is what page 2 logs as -1.
        fixture.runner->addSuccess(
            searchPage({pullRequestNode(3, u"R1"_s), QJsonObject()}, true, u""_s, QJsonValue()));
        fixture.runner->addSuccess(
            searchPage({pullRequestNode(4), pullRequestNode(1, u"R1"_s)}, false));
        // R2 is missing from the counts and is answered with an empty object, which must not upset
        // the reading of R1.
        fixture.runner->addStep([](const ScriptedCommandRunner::Call& call) {
            return rulesReply(call, {{u"R1"_s, 2}});
        });

        const auto outcome =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::myself, {u"o/r"_s}, {}));
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));

        // Open ones in search order, duplicates kept; the rules count where one is known.
        QList<qint64> numbers;
        QList<std::optional<qint64>> required;
        for (const PullRequest& pullRequest : *outcome.value) {
            numbers.append(pullRequest.id().number);
            required.append(pullRequest.requiredApprovingReviewCount());
        }
        QCOMPARE(numbers, (QList<qint64>{1, 3, 4, 1}));
        // Both copies of number 1 and number 3 share the base R1 and get its count of 2. Number 4
        // has no base, so its count stays unknown, which is not the same as 0.
        QCOMPARE(required, (QList<std::optional<qint64>>{2, 2, std::nullopt, 2}));

        const QString query =
            u"q=is:pr review-requested:@me is:open archived:false repo:o/r sort:updated-desc"_s;
        // Each page repeats these arguments; later pages add just the cursor of the page before.
        // "-f" sends a value as raw text.
        const QStringList first{u"api"_s, u"graphql"_s, u"-f"_s, GitHubProvider::searchDocument(),
                                u"-f"_s,  query};
        QCOMPARE(fixture.runner->calls.size(), 4);
        QCOMPARE(fixture.runner->calls.at(0).arguments, first);
        QCOMPARE(fixture.runner->calls.at(1).arguments,
                 (first + QStringList{u"-f"_s, u"cursor=c1"_s}));
        QCOMPARE(fixture.runner->calls.at(2).arguments,
                 (first + QStringList{u"-f"_s, u"cursor="_s}));
        // The ids are collected from all pages and asked for once each, although R1 occurs three
        // times. R2 is asked for too, even though its pull request is merged and left out of the
        // result.
        QCOMPARE(fixture.runner->calls.at(3).arguments,
                 (QStringList{u"api"_s, u"graphql"_s, u"-f"_s, GitHubProvider::rulesDocument(),
                              u"-F"_s, u"ids[]=R1"_s, u"-F"_s, u"ids[]=R2"_s}));

        const QStringList& lines = fixture.log->lines;
        // One line for the query, one per page and one for the total. The rules query adds no line
        // of its own here.
        QCOMPARE(lines.size(), 5);
        // mid(2) removes "q=", since the log shows the query without the parameter name.
        QCOMPARE(lines.at(0), u"Brindlecot GitHub search: "_s + u"query="_s + query.mid(2));
        // Durations differ from run to run, so only their form is checked. The groups are page,
        // bytes, nodes, matches and next; matches allows a minus sign for the -1 of an unknown
        // count.
        const QRegularExpression pageLine(
            uR"(^Brindlecot GitHub search: page=(\d+) duration=\d+\.\d+ seconds bytes=(\d+) nodes=(\d+) matches=(-?\d+) next=(true|false)$)"_s);
        // The node counts include the merged and the empty node, so all three pages show 2
        // although only four pull requests are returned.
        const QList<QStringList> expectedPages{{u"1"_s, u"2"_s, u"3"_s, u"true"_s},
                                               {u"2"_s, u"2"_s, u"-1"_s, u"true"_s},
                                               {u"3"_s, u"2"_s, u"3"_s, u"false"_s}};
        for (qsizetype page = 0; page < 3; ++page) {
            const QRegularExpressionMatch match = pageLine.match(lines.at(page + 1));
            QVERIFY2(match.hasMatch(), qPrintable(lines.at(page + 1)));
            QCOMPARE((QStringList{match.captured(1), match.captured(3), match.captured(4),
                                  match.captured(5)}),
                     expectedPages.at(page));
        }
        QCOMPARE(pageLine.match(lines.at(1)).captured(2).toLongLong(),
                 searchPage({pullRequestNode(1, u"R1"_s), pullRequestNode(2, u"R2"_s, u"MERGED"_s)},
                            true, u"c1"_s)
                     .size());
        // Six nodes are 2 + 2 + 2 before anything is dropped. The two unique bases are R1 and R2,
        // so the base of the merged pull request counts here as well.
        QVERIFY2(
            QRegularExpression(
                uR"(^Brindlecot GitHub search: total=\d+\.\d+ seconds pages=3 nodes=6 uniqueBaseRefs=2$)"_s)
                .match(lines.at(4))
                .hasMatch(),
            qPrintable(lines.at(4)));
    }

    void searchFailures_data() {
        QTest::addColumn<QList<CommandResult>>("results"); // pages in order
        QTest::addColumn<QString>("error");                // error type
        QTest::addColumn<QString>("message");              // null: only the type is checked
        // Counts the query line plus what was logged before the failure. A page that cannot be
        // decoded or whose command fails adds no line; one that is read in full does, even if its
        // cursor is then refused.
        QTest::addColumn<int>("logLines");

        // A valid page that promises another one under the cursor "c". Rows put it first to reach
        // a failure on a later page, or use it twice to make the cursor repeat.
        const CommandResult more{0, searchPage({pullRequestNode(1)}, true, u"c"_s), {}};
        QTest::newRow("exit status, empty standard error")
            << QList{more, CommandResult{1, {}, {}}} << u"ProviderError"_s
            << u"gh could not load pull requests."_s << 2;
        QTest::newRow("exit status, trimmed standard error")
            << QList{CommandResult{4, {}, "\n gh: Bad credentials (HTTP 401)\n"}}
            << u"ProviderError"_s << u"gh: Bad credentials (HTTP 401)"_s << 1;
        QTest::newRow("not decodable")
            << QList{CommandResult{0, "{\"data\":{\"search\":{\"pageInfo\":{}", {}}}
            << u"DecodingError"_s << QString() << 1;
        QTest::newRow("wrong shape on page 2")
            << QList{more,
                     CommandResult{
                         0,
                         R"({"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[{"title":5}]}}})",
                         {}}}
            << u"DecodingError"_s << QString() << 2;
        QTest::newRow("errors, joined in order")
            << QList{CommandResult{
                   0, R"({"data":null,"errors":[{"message":"first"},{"message":"second"}]})", {}}}
            << u"ProviderError"_s << u"first\nsecond"_s << 2;
        // The data is complete and would decode to an empty result. A non-empty list of errors
        // still fails the search, so an incomplete answer is not taken for a full one.
        QTest::newRow("errors even with data")
            << QList{CommandResult{
                   0,
                   R"({"errors":[{"message":"only"}],"data":{"search":{"pageInfo":{"hasNextPage":false},"nodes":[]}}})",
                   {}}}
            << u"ProviderError"_s << u"only"_s << 2;
        // A data object without a usable search is already a decoding failure, so the message "x"
        // is not reported and no errors line is logged.
        QTest::newRow("data without search")
            << QList{CommandResult{0, R"({"data":{"search":null},"errors":[{"message":"x"}]})", {}}}
            << u"DecodingError"_s << QString() << 1;
        // An empty list of errors counts as no error, which leaves missing data as the reason and
        // calls for a message of its own.
        QTest::newRow("no data") << QList{CommandResult{0, R"({"errors":[]})", {}}}
                                 << u"ProviderError"_s << u"GitHub returned no pull-request data."_s
                                 << 1;
        // The second page is read and logged, and then its cursor is found to be known. Stopping
        // there keeps a repeating server from causing an endless loop.
        QTest::newRow("cursor given twice in a row")
            << QList{more, more} << u"ProviderError"_s
            << u"GitHub returned a continuation cursor it had already given."_s << 3;
        // The cursors come as c, d, c. Comparing with the previous one alone would miss this, so
        // all cursors seen so far have to be remembered.
        QTest::newRow("cursor that comes back after another")
            << QList{more, CommandResult{0, searchPage({pullRequestNode(2)}, true, u"d"_s), {}},
                     more}
            << u"ProviderError"_s
            << u"GitHub returned a continuation cursor it had already given."_s << 4;
        QTest::newRow("empty cursor given twice")
            << QList{CommandResult{0, searchPage({pullRequestNode(1)}, true, u""_s), {}},
                     CommandResult{0, searchPage({pullRequestNode(1)}, true, u""_s), {}}}
            << u"ProviderError"_s
            << u"GitHub returned a continuation cursor it had already given."_s << 3;
        // The colour code is removed first, then the 600 letters are cut to 499 and an ellipsis is
        // added, which makes 500 characters in all.
        QTest::newRow("GraphQL messages bounded")
            << QList{CommandResult{
                   0,
                   QJsonDocument(
                       QJsonObject{
                           {u"data"_s, QJsonValue::Null},
                           {u"errors"_s, QJsonArray{QJsonObject{
                                             {u"message"_s, u"\x1b[31m"_s + QString(600, u'e')}}}}})
                       .toJson(),
                   {}}}
            << u"ProviderError"_s << QString(499, u'e') + u"…"_s << 2;
        QTest::newRow("next page without cursor")
            << QList{CommandResult{0, searchPage({pullRequestNode(1)}, true, QJsonValue::Null), {}}}
            << u"ProviderError"_s << u"GitHub returned a page without a continuation cursor."_s
            << 2;
    }
    void searchFailures() {
        QFETCH(QList<CommandResult>, results);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(int, logLines);

        Fixture fixture;
        for (const CommandResult& result : results)
            fixture.runner->add(result);
        const auto outcome =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY(outcome.done);
        QVERIFY(!outcome.value);
        if (error == u"ProviderError"_s)
            QVERIFY2(outcome.failedWith<ProviderError>(), qPrintable(outcome.errorText));
        else
            QVERIFY2(outcome.failedWith<DecodingError>(), qPrintable(outcome.errorText));
        if (!message.isNull())
            QCOMPARE(outcome.errorText, message);
        // All scripted results were used and nothing ran beyond them, so a failed search does not
        // go on to a further page or to the rules query.
        QCOMPARE(fixture.runner->calls.size(), results.size());
        QCOMPARE(fixture.log->lines.size(), logLines);
        if (message == u"first\nsecond"_s)
            QCOMPARE(fixture.log->lines.last(), u"Brindlecot GitHub search: page=1 errors=2"_s);
    }

    // The message arrives without a prefix such as the one authenticationStatus puts in front, and
    // the error keeps its type.
    void searchRunnerErrorsPassUnchanged() {
        Fixture fixture;
        fixture.runner->addStep([](const ScriptedCommandRunner::Call&) -> CommandResult {
            throw ProviderError(u"GitHub CLI request timed out."_s);
        });
        const auto outcome =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY(outcome.failedWith<ProviderError>());
        QCOMPARE(outcome.errorText, u"GitHub CLI request timed out."_s);
    }

    void searchCancelled_data() {
        QTest::addColumn<int>(
            "stopBeforeRun"); // the run at which the stop is requested; 0: before the call
        QTest::addColumn<int>("runs");
        QTest::newRow("before the first page") << 0 << 0;
        QTest::newRow("between pages") << 1 << 1;
        QTest::newRow("before the rules") << 2 << 2;
    }
    // The stop is requested from inside a scripted run, which still returns a good page. The
    // provider therefore has to notice it by itself before its next command: after page 1 before
    // page 2, or after the last page before the rules query. The base "R" makes sure that a rules
    // query would be due.
    void searchCancelled() {
        QFETCH(int, stopBeforeRun);
        QFETCH(int, runs);
        Fixture fixture;
        std::stop_source stop;
        const auto page = [&stop](int number, bool more, bool requestStop) {
            return [&stop, number, more, requestStop](const ScriptedCommandRunner::Call&) {
                if (requestStop)
                    stop.request_stop();
                return CommandResult{
                    0, searchPage({pullRequestNode(number, u"R"_s)}, more, u"c"_s), {}};
            };
        };
        fixture.runner->addStep(page(1, true, stopBeforeRun == 1));
        fixture.runner->addStep(page(2, false, stopBeforeRun == 2));
        // Here the token is already stopped when the call begins. No command runs, yet the query
        // line is expected in the log, so it is written before the first check.
        if (stopBeforeRun == 0)
            stop.request_stop();
        const auto outcome = awaitOutcome(
            fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, stop.get_token()));
        QVERIFY(outcome.failedWith<CancellationError>());
        QCOMPARE(fixture.runner->calls.size(), runs);
        QVERIFY(!fixture.log->lines.isEmpty());
        QVERIFY(fixture.log->lines.constFirst().contains(u"query="_s));
    }

    void rulesInChunks() {
        Fixture fixture;
        QJsonArray nodes;
        QHash<QString, qint64> counts;
        // Counts down so that the bases arrive in reverse; without sorting, the order check on the
        // asked ids would fail.
        for (int i = 120; i >= 1; --i) {
            // Padding to three digits, as in BR_007, makes text order agree with number order.
            const QString id = u"BR_%1"_s.arg(i, 3, 10, QChar(u'0'));
            nodes.append(pullRequestNode(i, id));
            // Every third id is left without a count, the others get the remainder by 4. So 4 gets
            // a real 0 while 3 gets nothing, and the two must not be mixed up.
            if (i % 3 != 0)
                counts.insert(id, i % 4);
        }
        nodes.append(pullRequestNode(500, u"BR_001"_s)); // a repeated base counts once
        fixture.runner->addSuccess(searchPage(nodes, false));
        for (int chunk = 0; chunk < 3; ++chunk)
            fixture.runner->addStep([counts](const ScriptedCommandRunner::Call& call) {
                return rulesReply(call, counts);
            });

        const auto outcome =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));
        QCOMPARE(fixture.runner->calls.size(), 4);
        QStringList asked;
        for (int chunk = 1; chunk <= 3; ++chunk) {
            const QStringList ids = idsOf(fixture.runner->calls.at(chunk));
            // 120 ids in groups of at most 50 make 50, 50 and 20.
            QCOMPARE(ids.size(), chunk < 3 ? 50 : 20);
            asked += ids;
        }
        QStringList sorted = asked;
        std::sort(sorted.begin(), sorted.end());
        // The order must hold across the borders between the chunks, not merely within them, so
        // sorting has to come before splitting.
        QCOMPARE(asked, sorted);
        QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()).size(), 120);

        for (const PullRequest& pullRequest : *outcome.value) {
            // Number 500 shares the base BR_001 with number 1, so it expects the count of 1, which
            // is 1 % 4 = 1.
            const qint64 number = pullRequest.id().number == 500 ? 1 : pullRequest.id().number;
            const std::optional<qint64> expected =
                number % 3 != 0 ? std::optional<qint64>(number % 4) : std::nullopt;
            QCOMPARE(pullRequest.requiredApprovingReviewCount(), expected);
        }
        QVERIFY(fixture.log->lines.last().endsWith(u"nodes=121 uniqueBaseRefs=120"_s));
    }

    void ruleFreshness_data() {
        QTest::addColumn<qint64>("laterMilliseconds");
        QTest::addColumn<bool>("loadsAgain");
        // An entry is fresh for less than 300 seconds: 299.9 is still served, exactly 300 is
        // loaded again. A clock set back by an hour gives a negative age, which also counts as
        // fresh.
        QTest::newRow("299.9 seconds later") << qint64(299900) << false;
        QTest::newRow("300 seconds later") << qint64(300000) << true;
        QTest::newRow("clock set back") << qint64(-3600 * 1000) << false;
    }
    void ruleFreshness() {
        QFETCH(qint64, laterMilliseconds);
        QFETCH(bool, loadsAgain);

        Fixture fixture;
        const QByteArray page =
            searchPage({pullRequestNode(1, u"COUNTED"_s), pullRequestNode(2, u"NONE"_s)}, false);
        fixture.runner->addSuccess(page);
        // NONE gets an empty object. That answer has to be remembered as well, or the base would
        // be asked for again in each search.
        fixture.runner->addStep([](const ScriptedCommandRunner::Call& call) {
            return rulesReply(call, {{u"COUNTED"_s, 2}});
        });
        const auto first =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY2(first.value, qPrintable(first.errorText));
        QCOMPARE(fixture.runner->calls.size(), 2);

        fixture.now = fixture.now.addMSecs(laterMilliseconds);
        fixture.runner->addSuccess(page);
        // A step is scripted only when a second rules query is due. The reply then says 3 instead
        // of 2, which shows that the new count replaces the old one.
        if (loadsAgain)
            fixture.runner->addStep([](const ScriptedCommandRunner::Call& call) {
                return rulesReply(call, {{u"COUNTED"_s, 3}});
            });
        const auto second =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY2(second.value, qPrintable(second.errorText));
        // The search itself is not cached, so the second request adds one call in any case, and a
        // second one if the rules have gone stale.
        QCOMPARE(fixture.runner->calls.size(), loadsAgain ? 4 : 3);
        if (loadsAgain)
            QCOMPARE(idsOf(fixture.runner->calls.at(3)), (QStringList{u"COUNTED"_s, u"NONE"_s}));
        QCOMPARE(second.value->at(0).requiredApprovingReviewCount(),
                 std::optional<qint64>(loadsAgain ? 3 : 2));
        QCOMPARE(second.value->at(1).requiredApprovingReviewCount(), std::optional<qint64>());
    }

    void ruleCache() {
        QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        BaseRuleCache cache([&now] { return now; });
        cache.store({{u"a"_s, 1}, {u"b"_s, std::nullopt}});
        now = now.addSecs(10);
        cache.store({{u"c"_s, 0}});
        // a and b are now 299.999 seconds old and c is 289.999, so all three are still fresh by
        // one millisecond or more.
        now = now.addMSecs(289 * 1000 + 999);
        BaseRuleCache::Lookup lookup = cache.lookup({u"z"_s, u"c"_s, u"b"_s, u"a"_s});
        QCOMPARE(lookup.counts, (QHash<QString, qint64>{{u"a"_s, 1}, {u"c"_s, 0}}));
        // b is known to have no count, so it appears neither in counts nor in missing. Only z,
        // which was not stored, needs loading.
        QCOMPARE(lookup.missing, QStringList{u"z"_s});
        now = now.addMSecs(1);
        lookup = cache.lookup({u"z"_s, u"c"_s, u"b"_s, u"a"_s});
        QCOMPARE(lookup.counts, (QHash<QString, qint64>{{u"c"_s, 0}}));
        // One millisecond later a and b reach 300 seconds and are missing again, while c lives on
        // from its own time of storing. The missing ids keep the order of the request.
        QCOMPARE(lookup.missing, (QStringList{u"z"_s, u"b"_s, u"a"_s}));
        cache.store({{u"a"_s, 5}});
        // Storing a again replaces the stale value and starts its 300 seconds anew.
        QCOMPARE(cache.lookup({u"a"_s}).counts, (QHash<QString, qint64>{{u"a"_s, 5}}));
    }

    void ruleFailures_data() {
        QTest::addColumn<CommandResult>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message"); // null: only the type is checked

        QTest::newRow("exit status, empty standard error")
            << CommandResult{1, {}, {}} << u"ProviderError"_s << u""_s;
        // Unlike the search, a failed rules query passes standard error on untrimmed, with the
        // blank in front and the line feed at the end.
        QTest::newRow("standard error unchanged")
            << CommandResult{1, {}, " gh: Something went wrong\n"} << u"ProviderError"_s
            << u" gh: Something went wrong\n"_s;
        QTest::newRow("errors with data")
            << CommandResult{0,
                             R"({"data":{"nodes":[]},"errors":[{"message":"a"},{"message":"b"}]})",
                             {}}
            << u"ProviderError"_s << u"a\nb"_s;
        // nodes is an object where a list is needed, so this is a decoding failure although the
        // text is valid JSON.
        QTest::newRow("not an envelope")
            << CommandResult{0, R"({"data":{"nodes":{}}})", {}} << u"DecodingError"_s << QString();
    }
    void ruleFailures() {
        QFETCH(CommandResult, result);
        QFETCH(QString, error);
        QFETCH(QString, message);

        Fixture fixture;
        QJsonArray nodes;
        // 60 bases make two chunks, 50 and 10. The first is answered below, and the row's result
        // hits the second.
        for (int i = 1; i <= 60; ++i)
            nodes.append(pullRequestNode(i, u"R%1"_s.arg(i, 2, 10, QChar(u'0'))));
        fixture.runner->addSuccess(searchPage(nodes, false));
        fixture.runner->addStep([](const ScriptedCommandRunner::Call& call) {
            return rulesReply(call, {{u"R01"_s, 1}});
        });
        fixture.runner->add(result);
        const auto outcome =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY(!outcome.value);
        if (error == u"ProviderError"_s)
            QVERIFY2(outcome.failedWith<ProviderError>(), qPrintable(outcome.errorText));
        else
            QVERIFY2(outcome.failedWith<DecodingError>(), qPrintable(outcome.errorText));
        if (!message.isNull())
            QCOMPARE(outcome.errorText, message);
        // No total line after a failed load.
        QVERIFY(!fixture.log->lines.last().contains(u"total="_s));

        // The first chunk stayed in the cache: the next search asks only for the rest.
        fixture.runner->addSuccess(searchPage(nodes, false));
        // This reply gives no id a count. The 1 seen for R01 at the end can therefore come only
        // from the chunk that was stored before the failure.
        fixture.runner->addStep(
            [](const ScriptedCommandRunner::Call& call) { return rulesReply(call, {}); });
        const auto again =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY2(again.value, qPrintable(again.errorText));
        // The 10 ids of the failed chunk. The 49 ids of the first chunk that came back without a
        // count are remembered too, or more would be asked for.
        QCOMPARE(idsOf(fixture.runner->calls.last()).size(), 10);
        QCOMPARE(again.value->at(0).requiredApprovingReviewCount(), std::optional<qint64>(1));
    }

    // One node has no baseRef and the other has one without an id. Neither gives an id to ask for,
    // so the search ends after a single command and still logs its total.
    void noBaseRefsRunNoRulesQuery() {
        Fixture fixture;
        fixture.runner->addSuccess(
            searchPage({pullRequestNode(1), QJsonObject{{u"baseRef"_s, QJsonObject()}}}, false));
        const auto outcome =
            awaitOutcome(fixture.provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY2(outcome.value, qPrintable(outcome.errorText));
        QCOMPARE(fixture.runner->calls.size(), 1);
        QVERIFY(fixture.log->lines.last().endsWith(u"uniqueBaseRefs=0"_s));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestGitHubProvider)
#include "tst_github_provider.moc"
