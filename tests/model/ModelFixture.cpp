/*
 * Builds the menu model over the fixture's fakes and prepares what that model finds when it
 * starts. A test first stores a selection with selectRepositories and a cache file with
 * writeSnapshot, then calls makeModel, and finally settle if it needs the start-up task finished.
 * The model and the test share the fakes through shared pointers and meet in one cache file, whose
 * path comes from cachePath.
 */
#include "ModelFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

ModelFixture::ModelFixture() = default;

// Members are destroyed after this body, so the fakes and the temporary folder still exist while
// the queued steps run.
ModelFixture::~ModelFixture() {
    // A released model's tasks wake on queued calls; each round may queue the next step.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

QString ModelFixture::cachePath() const {
    return folder.filePath(QStringLiteral("cache/pull-requests.json"));
}

PullRequestDiskCache ModelFixture::cache() const {
    return PullRequestDiskCache(QUrl::fromLocalFile(cachePath()));
}

void ModelFixture::writeSnapshot(const CachedPullRequestSnapshot& snapshot) const {
    cache().save(snapshot);
}

CachedPullRequestSnapshot ModelFixture::snapshotOf(QList<PullRequest> pullRequests,
                                                   QSet<QString> selection) {
    QList<RepositorySummary> repositories;
    // A QSet has no stable iteration order, so the names are sorted to give the same repository
    // list on each run. The loop must come before the return, which moves `selection` away.
    for (const QString& name : sorted(selection))
        repositories.append(RepositorySummary{name, QStringLiteral("public"), QStringLiteral("C++"),
                                              std::nullopt, false});
    return CachedPullRequestSnapshot{std::move(pullRequests),
                                     repositories,
                                     QStringLiteral("octocat"),
                                     QDateTime(QDate(2025, 3, 1), QTime(11, 0), Qt::UTC),
                                     ReviewerScope::myself,
                                     std::move(selection),
                                     std::nullopt,
                                     QSet<PullRequestState>{PullRequestState::open}};
}

void ModelFixture::selectRepositories(const QStringList& fullNames) {
    defaults->setStoredValue(QStringLiteral("filters.repositories"), fullNames);
    defaults->setStoredValue(QStringLiteral("filters.repositoriesConfigured"), true);
}

std::unique_ptr<PullRequestMenuModel> ModelFixture::makeModel() {
    return std::make_unique<PullRequestMenuModel>(
        provider, VisitStore(defaults, QStringLiteral("lastVisitedAt.")), defaults, cache(),
        notifier, loginItem, clock);
}

bool ModelFixture::settle(PullRequestMenuModel& model) {
    if (!model.notificationSetupTask())
        return true;
    // The handle is copied so that the wait keeps asking the same task, whatever happens to the
    // model's optional meanwhile. The result is false if the task has not ended after 10 seconds.
    const ModelTask setup = *model.notificationSetupTask();
    return QTest::qWaitFor([&] { return setup.hasEnded(); }, 10000);
}

QStringList sorted(const QSet<QString>& names) {
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}
