#pragma once

#include "support/github/FakeReply.h"
#include "support/github/RecordedRequest.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

/// A scriptable stand-in for GitHub's API that the real gh talks to over a unix socket
/// (gh's `http_unix_socket` setting). It speaks plain HTTP/1.1 with Content-Length bodies and
/// keep-alive, records every request, and answers from scripted replies.
///
/// Usage (GhTestEnvironment makes the config folder, starts the server and sets the
/// variables gh reads; see there):
///
///     GhTestEnvironment gh;                       // signed in as "octocat" by default
///     gh.server().enqueueGraphQL(u"search("_s, FakeReply::graphQL(page1));
///     gh.server().enqueue(u"GET"_s, u"/user/repos"_s,
///                         FakeReply::json(repos).withNextPage(FakeGitHubServer::apiUrl(
///                             u"user/repos?page=2"_s)));
///     ... run gh through ProcessCommandRunner with gh.ghPath() ...
///     QCOMPARE(gh.server().graphQLRequests(u"search("_s).at(0).variable(u"q"_s), ...);
///
/// The server runs on the event loop of the thread that made it: never block that thread
/// (no QProcess::waitFor...) while gh runs, or gh waits for an answer that never comes.
///
/// How a request is answered: the first queued reply (FIFO) whose match accepts it, used up;
/// else the most recently added route that accepts it; else 404 {"message":"Not Found"}.
/// A route or queued reply for a path without "?" matches that path with any query string;
/// one with "?" must equal the whole target. The built-in routes answer what `gh auth
/// status` asks (below) as a valid token of `viewerLogin()` with the scopes repo, read:org.
///
/// What gh 2.46 sends, measured here (with GH_TOKEN set and http_unix_socket configured):
/// - Every request goes to the socket as plain HTTP with `Host: api.github.com` (for the
///   default host github.com), `Authorization: token <GH_TOKEN>`, `User-Agent: GitHub CLI
///   2.46.0`, `Accept-Encoding: gzip` (answers are sent uncompressed, which gh accepts) and
///   `Connection: close` (so each request comes on a new connection).
/// - `gh auth status [--hostname github.com]`: POST /graphql with the body
///   {"query":"query UserCurrent{viewer{login}}"}, then GET / (a 200 answer; an
///   X-OAuth-Scopes header, when sent, should list repo and read:org, but gh 2.46 accepts it
///   missing or short). Signed in, it exits 0 and prints to standard OUTPUT, nothing on
///   standard error:
///       github.com
///         ✓ Logged in to github.com account octocat (GH_TOKEN)
///         - Active account: true
///         ...
///   When either request fails (e.g. 401 on GET / or on the query) gh 2.46 STILL exits 0,
///   printing "X Failed to log in to github.com account <login> (GH_TOKEN)" (GET / failed)
///   or "X Failed to log in to github.com using token (GH_TOKEN)" (the query failed) and
///   "- The token in GH_TOKEN is invalid." on standard output.
/// - `gh auth status --hostname github.com --active` on gh 2.46: exit 1, no request, standard
///   output empty, standard error "unknown flag: --active" followed by a blank line and the
///   usage text.
/// - Not signed in (no GH_TOKEN/GITHUB_TOKEN and no hosts.yml in GH_CONFIG_DIR): `gh auth
///   status` exits 1 without a request, standard error "You are not logged into any GitHub
///   hosts. To log in, run: gh auth login"; with --hostname example.com: "You are not logged
///   into any accounts on example.com". `gh api` then exits 4 ("To get started with GitHub
///   CLI, please run:  gh auth login" ...).
/// - `gh api graphql -f query=Q -f q=S -f cursor=C`: POST /graphql with the compact body
///   {"query":"Q","variables":{"cursor":"C","q":"S"}}; every other -f arrives as a text
///   variable. Repeated `-F ids[]=X` arrive as one list, "variables":{"ids":["X","Y",...]}
///   in the given order (a single one as a one-element list).
///   gh prints the reply body to standard output as it came, exit 0. A reply with an "errors"
///   array: the body still on standard output, "gh: <message>" on standard error, exit 1.
///   HTTP 401 with {"message":"Bad credentials"}: body on standard output, "gh: Bad
///   credentials (HTTP 401)" on standard error, exit 1. A body that is not JSON: exit 1 with
///   the JSON parser's message, e.g. "invalid character 'o' looking for beginning of value"
///   or "unexpected end of JSON input".
/// - `gh api --hostname github.com "user/repos?per_page=100&..." --paginate --jq F`: GET
///   /user/repos?per_page=100&... and then GET of the path and query of each
///   `Link: <absolute url>; rel="next"` (any scheme and host; it still goes to the socket),
///   until a page has no next link; the filter's output of all pages on standard output.
///   A REST error such as 403 {"message":"Resource not accessible"}: "gh: Resource not
///   accessible (HTTP 403)" on standard error, exit 1.
class FakeGitHubServer : public QObject {
    Q_OBJECT

public:
    using Match = std::function<bool(const RecordedRequest&)>;
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    explicit FakeGitHubServer(QObject* parent = nullptr);
    ~FakeGitHubServer() override;

    /// Starts listening on the unix socket at `socketPath` (at most 107 bytes), replacing a
    /// stale socket file. False when the socket cannot be made; errorString() says why.
    bool listen(const QString& socketPath);
    QString socketPath() const;
    QString errorString() const;

    /// The absolute address GitHub would give for an API path ("user/repos?page=2"), for
    /// Link headers.
    static QString apiUrl(const QString& pathAndQuery);

    /// The login the built-in `query UserCurrent{viewer{login}}` route answers; "octocat" by
    /// default.
    void setViewerLogin(const QString& login);
    QString viewerLogin() const;

    /// One reply for the next request with this method and path.
    void enqueue(const QString& method, const QString& path, FakeReply reply);
    /// One reply for the next POST /graphql whose query text contains `queryFragment`.
    void enqueueGraphQL(const QString& queryFragment, FakeReply reply);
    /// One reply for the next request that `match` accepts.
    void enqueue(Match match, FakeReply reply);
    /// Answers every request with this method and path that no queued reply takes.
    void route(const QString& method, const QString& path, Handler handler);
    /// Answers every POST /graphql whose query contains `queryFragment` that nothing else takes.
    void routeGraphQL(const QString& queryFragment, Handler handler);
    /// Queued replies that no request has taken yet.
    qsizetype pendingReplies() const;

    /// Every request so far, in arrival order.
    QList<RecordedRequest> requests() const;
    /// The requests with this method and path (query string ignored unless `path` has one).
    QList<RecordedRequest> requests(const QString& method, const QString& path) const;
    /// The POST /graphql requests whose query contains `queryFragment`.
    QList<RecordedRequest> graphQLRequests(const QString& queryFragment) const;
    /// Requests that nothing scripted or built in matched (they got 404).
    QList<RecordedRequest> unmatchedRequests() const;
    void clearRequests();

    /// Whether `request` is a `method` request for `path`, by the matching rule above.
    static bool matches(const RecordedRequest& request, const QString& method, const QString& path);

Q_SIGNALS:
    /// A request has been recorded (its reply, if any, is on its way).
    void requestReceived();

private:
    struct Connection;
    struct Queued {
        Match match;
        FakeReply reply;
    };
    struct Route {
        Match match;
        Handler handler;
    };

    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    FakeReply replyFor(const RecordedRequest& request);

    QLocalServer* m_server;
    QHash<QLocalSocket*, std::shared_ptr<Connection>> m_connections;
    QList<Queued> m_queue;
    QList<Route> m_routes;
    QList<RecordedRequest> m_requests;
    QList<RecordedRequest> m_unmatched;
    QString m_viewerLogin = QStringLiteral("octocat");
};
