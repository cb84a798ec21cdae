// The menu model over the real provider: the real gh, run through the real command runner,
// talks to the fake GitHub server on a unix socket; the settings and the cache are real files.
// Only time (the model's clock), the notifier and the login item are stand-ins.

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "brindlecot/services/PullRequestDiskCache.h"
#include "brindlecot/services/VisitStore.h"
#include "github_provider/GitHubProvider.h"
#include "github_provider/ProcessCommandRunner.h"
#include "platform/JsonUserDefaults.h"
#include "support/github/GhTestEnvironment.h"
#include "support/model/FakePullRequestNotifier.h"
#include "support/model/ManualMenuModelClock.h"
#include "support/platform/FakeLoginItem.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using State = PullRequestMenuModel::State;

namespace {

constexpr int ghLimit = 60000; // several gh runs on a loaded machine

// These fragments are the keys under which initTestCase registers the GraphQL answers. The test
// also uses searchFragment to pick the searches out of the requests the server recorded.
const QString searchFragment = QStringLiteral("search(query:$q");
const QString rulesFragment = QStringLiteral("nodes(ids:$ids)");

/// The open pull requests "GitHub" has, per repository.
const QHash<QString, QList<int>> pullRequestsByRepository{{"acme/app", {11, 12}},
                                                          {"acme/lib", {21}}};

// The base id depends on the repository alone, so pull requests 11 and 12 of acme/app share the
// base "base-acme/app", while 21 has its own.
QJsonObject node(const QString& repository, int number) {
    return QJsonObject{
        {"number", number},
        {"title", QStringLiteral("Change %1").arg(number)},
        {"url", QStringLiteral("https://github.com/%1/pull/%2").arg(repository).arg(number)},
        {"updatedAt", "2025-03-01T09:00:00Z"},
        {"createdAt", "2025-02-28T09:00:00Z"},
        {"state", "OPEN"},
        {"repository", QJsonObject{{"nameWithOwner", repository}}},
        {"baseRefName", "main"},
        {"headRefName", QStringLiteral("topic-%1").arg(number)},
        {"baseRef", QJsonObject{{"id", QStringLiteral("base-%1").arg(repository)}}},
    };
}

/// One page with the pull requests of every repository the query names.
FakeReply searchAnswer(const RecordedRequest& request) {
    // Each `repo:` term runs up to the next blank. A query with `repo:acme/app repo:acme/lib`
    // yields the nodes 11, 12 and 21 and an issueCount of 3. An unknown repository adds nothing,
    // since value() then returns an empty list. With hasNextPage false, this one page is the whole
    // result.
    QJsonArray nodes;
    const QRegularExpression repo(QStringLiteral("repo:(\\S+)"));
    for (auto match = repo.globalMatch(request.variable("q")); match.hasNext();) {
        const QString repository = match.next().captured(1);
        for (int number : pullRequestsByRepository.value(repository))
            nodes.append(node(repository, number));
    }
    return FakeReply::graphQL(QJsonObject{
        {"search", QJsonObject{{"issueCount", nodes.size()},
                               {"pageInfo", QJsonObject{{"hasNextPage", false},
                                                        {"endCursor", QJsonValue::Null}}},
                               {"nodes", nodes}}}});
}

/// No base branch has review rules.
FakeReply rulesAnswer(const RecordedRequest& request) {
    // One empty object is returned per requested id, so the answer stays as long as the list of
    // ids and its positions still correspond.
    QJsonArray nodes;
    for (qsizetype i = 0; i < request.variables.value("ids").toArray().size(); ++i)
        nodes.append(QJsonObject());
    return FakeReply::graphQL(QJsonObject{{"nodes", nodes}});
}

// The two entries differ in visibility, language and default branch, and one language is null, so
// the listing also covers a repository without a language.
QJsonArray repositoryListing() {
    return QJsonArray{
        QJsonObject{{"full_name", "acme/app"},
                    {"visibility", "private"},
                    {"language", "C++"},
                    {"default_branch", "main"},
                    {"archived", false}},
        QJsonObject{{"full_name", "acme/lib"},
                    {"visibility", "public"},
                    {"language", QJsonValue::Null},
                    {"default_branch", "trunk"},
                    {"archived", false}},
    };
}

} // namespace

class MenuModelEndToEndTest : public QObject {
    Q_OBJECT

private:
    // Each call opens new settings and cache objects on the same two paths. A second model
    // therefore knows of the first one's settings and pull requests only through the files, as
    // after a real restart. The notifier and the clock are shared by both models, so the test can
    // keep moving time for whichever is alive.
    std::unique_ptr<PullRequestMenuModel> makeModel() {
        auto defaults =
            std::make_shared<JsonUserDefaults>(m_folder.filePath("config/settings.json"));
        auto provider = std::make_shared<GitHubProvider>(
            QStringLiteral("github.com"), GhTestEnvironment::ghPath(),
            std::make_shared<ProcessCommandRunner>(30s));
        return std::make_unique<PullRequestMenuModel>(
            provider, VisitStore(defaults, QStringLiteral("lastVisitedAt.")), defaults, cache(),
            m_notifier, std::make_shared<FakeLoginItem>(), m_clock);
    }

    PullRequestDiskCache cache() const {
        return PullRequestDiskCache(
            QUrl::fromLocalFile(m_folder.filePath("data/pull-requests.json")));
    }

    // Reads the raw bytes from the URL the cache itself reports, so the test looks at the very
    // file the model uses. A file that cannot be opened gives an empty array.
    QByteArray cacheFile() const {
        QFile file(cache().fileURL().toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<GhTestEnvironment> m_gh;
    std::shared_ptr<FakePullRequestNotifier> m_notifier =
        std::make_shared<FakePullRequestNotifier>();
    std::shared_ptr<ManualMenuModelClock> m_clock = std::make_shared<ManualMenuModelClock>();

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!GhTestEnvironment::ghPath().isEmpty(), "gh is not installed");
        m_gh = std::make_unique<GhTestEnvironment>();
        QVERIFY2(m_gh->isValid(), qPrintable(m_gh->errorString()));
        // The routes must be in place before the first model refreshes, because the answers come
        // from this server and not from the network.
        m_gh->server().routeGraphQL(searchFragment, searchAnswer);
        m_gh->server().routeGraphQL(rulesFragment, rulesAnswer);
        m_gh->server().route("GET", "/user/repos", [](const RecordedRequest&) {
            return FakeReply::json(repositoryListing());
        });
        m_notifier->setAuthorization(NotificationAuthorization::denied);
    }

    // One test with four stages that build on each other: a first start, a selection, a second
    // start and a signed-out refresh. Each relies on the files or the model left by the stage
    // before, so they cannot be reordered or run alone.
    void freshInstallToCachedData() {
        // A fresh install: nothing stored, no cache file.
        auto model = makeModel();
        QCOMPARE(model->state(), State::idle());
        model->menuOpened();
        // gh runs as a separate process, so the test polls while events are handled. Both
        // conditions matter: isRefreshing alone could already be false before the refresh has
        // begun.
        QTRY_VERIFY_WITH_TIMEOUT(!model->isRefreshing() && model->state() == State::loaded(),
                                 ghLimit);
        QCOMPARE(model->refreshError(), std::nullopt);
        QCOMPARE(model->account(), std::optional<QString>("octocat"));
        QVERIFY(model->rows().isEmpty());
        QVERIFY(model->selectedRepositories().isEmpty());
        QCOMPARE(model->repositories().size(), 2);
        QCOMPARE(model->repositories().at(0),
                 (RepositorySummary{"acme/app", QStringLiteral("private"), QStringLiteral("C++"),
                                    QStringLiteral("main"), false}));
        // Nothing was selected, so nothing was searched.
        QVERIFY(m_gh->server().graphQLRequests(searchFragment).isEmpty());

        // Choosing two repositories, 0.1 seconds apart: one search, 0.25 seconds after the last.
        model->toggleRepository("acme/app");
        m_clock->advance(100ms);
        model->toggleRepository("acme/lib");
        QCOMPARE(model->selectedRepositories(), (QSet<QString>{"acme/app", "acme/lib"}));
        // The second toggle came at 100 ms and restarts the 250 ms wait, so the search is due at
        // 350 ms. This step reaches 349 ms. Had the wait still counted from the first toggle, it
        // would have ended at 250 ms and the check below would fail.
        m_clock->advance(249ms);
        // Gives a search that was started too early the chance to show before the check.
        QCoreApplication::processEvents();
        QVERIFY(!model->isRefreshing());
        m_clock->advance(1ms);
        QTRY_VERIFY_WITH_TIMEOUT(model->rows().size() == 3 && !model->isRefreshing(), ghLimit);
        // A single request brought all three rows, because one query names both repositories. Two
        // requests here would mean that the toggles were not merged.
        QCOMPARE(m_gh->server().graphQLRequests(searchFragment).size(), 1);
        QCOMPARE(model->state(), State::loaded());
        // Parses the file itself instead of asking the model, so it proves what the next start
        // will find.
        const CachedPullRequestSnapshot written =
            CachedPullRequestSnapshot::fromJsonBytes(cacheFile());
        QCOMPARE(written.pullRequests.size(), 3);
        QCOMPARE(written.repositoryScope, std::optional<QSet<QString>>({"acme/app", "acme/lib"}));
        QCOMPARE(written.account, std::optional<QString>("octocat"));
        // Taken before the reset, since it is compared with the time that the second model
        // restores.
        const std::optional<QDateTime> refreshed = model->lastRefreshed();
        model.reset();

        // A second start on the same files shows the snapshot at once.
        model = makeModel();
        QCOMPARE(model->state(), State::loaded());
        // No events have been processed since the second model was made, so these rows can come
        // from the file alone and not from a new gh run.
        QCOMPARE(model->rows().size(), 3);
        // The file keeps whole seconds.
        QCOMPARE(model->lastRefreshed(), std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(
                                             refreshed->toSecsSinceEpoch(), Qt::UTC)));
        QCOMPARE(model->selectedRepositories(), (QSet<QString>{"acme/app", "acme/lib"}));

        // gh signed out: the rows stay, with a warning, and the file is left alone.
        const QByteArray before = cacheFile();
        m_gh->signOut();
        model->menuOpened();
        // Waits for the error and not for rows or state, because those already hold their expected
        // values before this refresh starts.
        QTRY_VERIFY_WITH_TIMEOUT(model->refreshError().has_value() && !model->isRefreshing(),
                                 ghLimit);
        // The expected text joins the model's own prefix to the start of gh's message. The rest of
        // that message is left open, and the full text is printed if the check fails.
        QVERIFY2(
            model->refreshError()->startsWith("Showing cached data: You are not logged into any"),
            qPrintable(*model->refreshError()));
        QCOMPARE(model->rows().size(), 3);
        QCOMPARE(model->state(), State::loaded());
        QCOMPARE(cacheFile(), before);
        // Checked last so that it covers all the stages: no request reached the server without a
        // matching route.
        QVERIFY(m_gh->server().unmatchedRequests().isEmpty());
    }
};

// A QCoreApplication is enough here, since the model is driven directly and no window is shown.
QTEST_GUILESS_MAIN(MenuModelEndToEndTest)
#include "tst_menu_model_end_to_end.moc"
