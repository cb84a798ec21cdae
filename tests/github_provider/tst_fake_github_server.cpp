#include "github_provider/ProcessCommandRunner.h"
#include "pull_request_model/ProviderError.h"
#include "support/github/GhTestEnvironment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

/// How one gh run ended.
struct GhOutcome {
    // Set for either ending, so false means that the run is still going on.
    bool done = false;
    // Empty when the runner threw. A gh that exits with a failure status still gives a result,
    // with that status in it.
    std::optional<CommandResult> result;
    QString error;
};

QCoro::Task<void> runGh(std::shared_ptr<ProcessCommandRunner> runner, QStringList arguments,
                        std::shared_ptr<GhOutcome> outcome) {
    try {
        outcome->result = co_await runner->run(GhTestEnvironment::ghPath(), arguments, {});
    } catch (const std::exception& error) {
        outcome->error = QString::fromUtf8(error.what());
    }
    outcome->done = true;
}

/// Runs gh to its end without blocking the event loop the fake server answers on.
GhOutcome gh(const QStringList& arguments, std::chrono::milliseconds timeout = 60s) {
    auto outcome = std::make_shared<GhOutcome>();
    runGh(std::make_shared<ProcessCommandRunner>(timeout), arguments, outcome);
    if (!QTest::qWaitFor([&] { return outcome->done; }, 90000))
        qFatal("gh did not finish");
    return *outcome;
}

QJsonObject object(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

QStringList graphQL(const QStringList& fields) {
    return QStringList{QStringLiteral("api"), QStringLiteral("graphql")} + fields;
}

} // namespace

class TestFakeGitHubServer : public QObject {
    Q_OBJECT

private:
    // Holds an environment only between init() and cleanup(); server() must not be called outside
    // that span.
    std::unique_ptr<GhTestEnvironment> m_gh;
    // Empty means that the variable was not set at all, which differs from being set to an empty
    // value.
    std::optional<QByteArray> m_configFolderBefore;
    std::optional<QByteArray> m_tokenBefore;

    FakeGitHubServer& server() { return m_gh->server(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!GhTestEnvironment::ghPath().isEmpty(), "gh is not installed");
        if (qEnvironmentVariableIsSet("GH_CONFIG_DIR"))
            m_configFolderBefore = qgetenv("GH_CONFIG_DIR");
        if (qEnvironmentVariableIsSet("GH_TOKEN"))
            m_tokenBefore = qgetenv("GH_TOKEN");
    }

    void init() {
        m_gh = std::make_unique<GhTestEnvironment>();
        QVERIFY2(m_gh->isValid(), qPrintable(m_gh->errorString()));
    }

    // Also runs after a failed test, so the environment is taken down before the next init()
    // builds another.
    void cleanup() { m_gh.reset(); }

    void environmentIsRestored() {
        QCOMPARE(QString::fromLocal8Bit(qgetenv("GH_CONFIG_DIR")), m_gh->configDirectory());
        m_gh->signOut();
        m_gh->signIn("second");
        m_gh.reset();
        const auto value = [](const char* name) -> std::optional<QByteArray> {
            if (!qEnvironmentVariableIsSet(name))
                return std::nullopt;
            return qgetenv(name);
        };
        QCOMPARE(value("GH_CONFIG_DIR"), m_configFolderBefore);
        QCOMPARE(value("GH_TOKEN"), m_tokenBefore);
        m_gh = std::make_unique<GhTestEnvironment>();
    }

    void authStatusSignedIn() {
        server().setViewerLogin(QStringLiteral("mona"));
        const GhOutcome outcome = gh({QStringLiteral("auth"), QStringLiteral("status"),
                                      QStringLiteral("--hostname"), QStringLiteral("github.com")});
        QVERIFY2(outcome.result, qPrintable(outcome.error));
        QCOMPARE(outcome.result->status, 0);
        QVERIFY2(outcome.result->standardOutput.contains("account mona "),
                 outcome.result->standardOutput.constData());

        const QList<RecordedRequest> queries = server().graphQLRequests(QStringLiteral("viewer"));
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.at(0).graphQLQuery, QStringLiteral("query UserCurrent{viewer{login}}"));
        QCOMPARE(queries.at(0).header("Authorization"), QByteArray("token fake-token"));
        QCOMPARE(queries.at(0).header("Host"), QByteArray("api.github.com"));
        QCOMPARE(server().requests(QStringLiteral("GET"), QStringLiteral("/")).size(), 1);
        QVERIFY(server().unmatchedRequests().isEmpty());
    }

    void authStatusWithoutAnswers_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("standardError");

        const QStringList check{QStringLiteral("auth"), QStringLiteral("status"),
                                QStringLiteral("--hostname"), QStringLiteral("github.com")};
        QTest::newRow("signed out")
            << check << false << 1 << QByteArray("You are not logged into any GitHub hosts.");
        QTest::newRow("--active on this gh") << check + QStringList{QStringLiteral("--active")}
                                             << true << 1 << QByteArray("unknown flag: --active");
    }

    void authStatusWithoutAnswers() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, standardError);

        if (!signedIn)
            m_gh->signOut();
        const GhOutcome outcome = gh(arguments);
        QVERIFY2(outcome.result, qPrintable(outcome.error));
        QCOMPARE(outcome.result->status, status);
        QVERIFY2(outcome.result->standardError.startsWith(standardError),
                 outcome.result->standardError.constData());
        QVERIFY(server().requests().isEmpty());
    }

    void graphQLVariablesArriveAsSent() {
        const QJsonObject data{
            {QStringLiteral("search"), QJsonObject{{QStringLiteral("issueCount"), 2}}}};
        server().enqueueGraphQL(QStringLiteral("search("), FakeReply::graphQL(data));
        server().enqueueGraphQL(QStringLiteral("nodes("), FakeReply::graphQL(QJsonObject{}));

        const QString search = QStringLiteral(
            "query($q: String!, $cursor: String) { search(query: $q, after: $cursor) }");
        const GhOutcome first =
            gh(graphQL({QStringLiteral("-f"), QStringLiteral("query=") + search,
                        QStringLiteral("-f"), QStringLiteral("q=is:open review-requested:@me"),
                        QStringLiteral("-f"), QStringLiteral("cursor=Y3Vyc29yOjUw")}));
        QVERIFY2(first.result, qPrintable(first.error));
        QCOMPARE(first.result->status, 0);
        QCOMPARE(object(first.result->standardOutput).value(QStringLiteral("data")).toObject(),
                 data);

        const GhOutcome second = gh(graphQL(
            {QStringLiteral("-f"),
             QStringLiteral("query=query($ids: [ID!]!) { nodes(ids: $ids) { id } }"),
             QStringLiteral("-F"), QStringLiteral("ids[]=B_1"), QStringLiteral("-F"),
             QStringLiteral("ids[]=A_2"), QStringLiteral("-F"), QStringLiteral("ids[]=C_3")}));
        QVERIFY2(second.result, qPrintable(second.error));
        QCOMPARE(second.result->status, 0);

        const QList<RecordedRequest> searches = server().graphQLRequests(QStringLiteral("search("));
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.at(0).graphQLQuery, search);
        QCOMPARE(searches.at(0).variable(QStringLiteral("q")),
                 QStringLiteral("is:open review-requested:@me"));
        QCOMPARE(searches.at(0).variable(QStringLiteral("cursor")), QStringLiteral("Y3Vyc29yOjUw"));
        const QList<RecordedRequest> rules = server().graphQLRequests(QStringLiteral("nodes("));
        QCOMPARE(rules.size(), 1);
        QCOMPARE(rules.at(0).variables.value(QStringLiteral("ids")).toArray(),
                 (QJsonArray{QStringLiteral("B_1"), QStringLiteral("A_2"), QStringLiteral("C_3")}));
        QCOMPARE(server().pendingReplies(), 0);
    }

    void graphQLFailures_data() {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QByteArray>("standardError");

        QTest::newRow("errors array")
            << FakeReply::graphQL(QJsonValue::Null, {QStringLiteral("Could not resolve to a node")})
            << QByteArray("gh: Could not resolve to a node");
        QTest::newRow("401") << FakeReply::restError(401, QStringLiteral("Bad credentials"))
                             << QByteArray("gh: Bad credentials (HTTP 401)");
        QTest::newRow("403") << FakeReply::restError(403, QStringLiteral("Resource not accessible"))
                             << QByteArray("gh: Resource not accessible (HTTP 403)");
        QTest::newRow("502 with a page that is not JSON")
            << FakeReply::raw("<html>bad gateway</html>", 502)
            << QByteArray("invalid character '<'");
        QTest::newRow("malformed JSON")
            << FakeReply::raw("{\"data\": {") << QByteArray("unexpected end of JSON input");
        QTest::newRow("truncated body")
            << FakeReply::truncated("{\"data\": {\"search\": {\"nodes\": []}}}", 12)
            << QByteArray("unexpected EOF");
        QTest::newRow("connection closed") << FakeReply::closeConnection() << QByteArray("EOF");
    }

    void graphQLFailures() {
        QFETCH(FakeReply, reply);
        QFETCH(QByteArray, standardError);

        server().enqueueGraphQL(QStringLiteral("search"), reply);
        const GhOutcome outcome =
            gh(graphQL({QStringLiteral("-f"), QStringLiteral("query=query { search }")}));
        QVERIFY2(outcome.result, qPrintable(outcome.error));
        QCOMPARE(outcome.result->status, 1);
        QVERIFY2(outcome.result->standardError.contains(standardError),
                 outcome.result->standardError.constData());
    }

    void hangingReplyRunsIntoTheTimeOut() {
        server().enqueueGraphQL(QStringLiteral("search"), FakeReply::hang());
        QSignalSpy received(&server(), &FakeGitHubServer::requestReceived);
        const GhOutcome outcome =
            gh(graphQL({QStringLiteral("-f"), QStringLiteral("query=query { search }")}), 1500ms);
        QVERIFY(!outcome.result);
        QCOMPARE(outcome.error, QStringLiteral("GitHub CLI request timed out."));
        QCOMPARE(received.count(), 1);
    }

    void restPaginationFollowsLinks() {
        const QString first = QStringLiteral(
            "/user/repos?per_page=100&affiliation=owner,collaborator,organization_member");
        const auto page = [](std::initializer_list<const char*> names) {
            QJsonArray repositories;
            for (const char* name : names)
                repositories.append(
                    QJsonObject{{QStringLiteral("full_name"), QString::fromLatin1(name)},
                                {QStringLiteral("archived"), false}});
            return repositories;
        };
        server().enqueue(
            QStringLiteral("GET"), first,
            FakeReply::json(page({"o/a", "o/b"}))
                .withNextPage(FakeGitHubServer::apiUrl(QStringLiteral("user/repos?page=2"))));
        server().enqueue(
            QStringLiteral("GET"), QStringLiteral("/user/repos?page=2"),
            FakeReply::json(page({"o/c"}))
                .withNextPage(FakeGitHubServer::apiUrl(QStringLiteral("user/repos?page=3"))));
        server().enqueue(QStringLiteral("GET"), QStringLiteral("/user/repos?page=3"),
                         FakeReply::json(page({"o/d"})));

        const GhOutcome outcome =
            gh({QStringLiteral("api"), QStringLiteral("--hostname"), QStringLiteral("github.com"),
                first.mid(1), QStringLiteral("--paginate"), QStringLiteral("--jq"),
                QStringLiteral(".[] | {repository: .full_name, archived}")});
        QVERIFY2(outcome.result, qPrintable(outcome.error));
        QCOMPARE(outcome.result->status, 0);
        QCOMPARE(outcome.result->standardOutput,
                 QByteArray("{\"archived\":false,\"repository\":\"o/a\"}\n"
                            "{\"archived\":false,\"repository\":\"o/b\"}\n"
                            "{\"archived\":false,\"repository\":\"o/c\"}\n"
                            "{\"archived\":false,\"repository\":\"o/d\"}\n"));
        QStringList targets;
        for (const RecordedRequest& request : server().requests())
            targets.append(request.method + QLatin1Char(' ') + request.target);
        QCOMPARE(targets, (QStringList{QStringLiteral("GET ") + first,
                                       QStringLiteral("GET /user/repos?page=2"),
                                       QStringLiteral("GET /user/repos?page=3")}));
    }

    void keepAliveAndAnsweringOrder() {
        // gh closes every connection; other clients may not, so check the rest of the protocol
        // and the answering rules with a raw socket.
        server().route(
            QStringLiteral("GET"), QStringLiteral("/thing"), [](const RecordedRequest& request) {
                return FakeReply::json(QJsonObject{{QStringLiteral("routed"), request.target}});
            });
        server().enqueue(QStringLiteral("GET"), QStringLiteral("/thing"), FakeReply::raw("queued"));

        QLocalSocket socket;
        QByteArray received;
        connect(&socket, &QLocalSocket::readyRead, this, [&] { received += socket.readAll(); });
        socket.connectToServer(m_gh->socketPath());
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::ConnectedState, 10000);
        socket.write(
            "GET /thing HTTP/1.1\r\nHost: api.github.com\r\n\r\n"
            "GET /thing?x=1 HTTP/1.1\r\nHost: api.github.com\r\n\r\n"
            "POST /nowhere HTTP/1.1\r\nHost: api.github.com\r\nContent-Length: 4\r\n\r\nbody");
        QTRY_VERIFY_WITH_TIMEOUT(
            received.count("HTTP/1.1 ") == 3 && received.endsWith("\"Not Found\"}"), 10000);
        QCOMPARE(socket.state(), QLocalSocket::ConnectedState);

        const QList<QByteArray> answers = received.split('\n');
        QCOMPARE(answers.value(0), QByteArray("HTTP/1.1 200 OK\r"));
        QVERIFY(received.contains("Content-Length: 6\r\n\r\nqueued"));
        QVERIFY(received.contains("{\"routed\":\"/thing?x=1\"}"));
        QVERIFY(received.contains("HTTP/1.1 404 Not Found\r\n"));
        QCOMPARE(server().requests().size(), 3);
        QCOMPARE(server().requests().at(2).body, QByteArray("body"));
        QCOMPARE(server().unmatchedRequests().size(), 1);
        QCOMPARE(server().unmatchedRequests().at(0).target, QStringLiteral("/nowhere"));
    }
};

// Gives the tests a QCoreApplication, whose event loop the waits need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestFakeGitHubServer)
#include "tst_fake_github_server.moc"
