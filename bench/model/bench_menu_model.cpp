// The menu model's hot paths: rebuilding the rows through every filter, and coming up with
// a cached snapshot on disk (read, decode, restore, rows).

#include "brindlecot/model/MenuModelSettings.h"
#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "brindlecot/services/PullRequestDiskCache.h"
#include "brindlecot/services/PullRequestNotifying.h"
#include "brindlecot/services/VisitStore.h"
#include "platform/JsonUserDefaults.h"
#include "pull_request_model/PullRequestProvider.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

/// Answers nothing useful: the benchmarks never refresh.
class IdleProvider : public PullRequestProvider {
public:
    QString id() const override { return QStringLiteral("github"); }
    QString displayName() const override { return QStringLiteral("GitHub"); }
    // The co_return makes this a coroutine although it awaits nothing, so its body runs to the end
    // without waiting for the event loop. The same holds for the other tasks of both idle classes.
    QCoro::Task<AuthenticationStatus> authenticationStatus(std::stop_token) override {
        co_return AuthenticationStatus::notAuthenticated(QStringLiteral("benchmark"));
    }
    QCoro::Task<QList<RepositorySummary>> repositories(std::stop_token) override { co_return {}; }
    QCoro::Task<QList<PullRequest>> pullRequests(ReviewerScope, QSet<QString>,
                                                 std::stop_token) override {
        co_return {};
    }
};

// Refuses authorization and drops both kinds of notice, so a model under test never reaches the
// desktop's notifications.
class IdleNotifier : public PullRequestNotifying {
public:
    QCoro::Task<NotificationAuthorization> authorization() override {
        co_return NotificationAuthorization::denied;
    }
    QCoro::Task<bool> requestAuthorization() override { co_return false; }
    QCoro::Task<void> notifyUnblocked(PullRequest) override { co_return; }
    QCoro::Task<void> notifyNewPullRequest(PullRequest) override { co_return; }
};

// The index is part of the name, so names stay distinct although owners repeat: 1 gives
// owner1/repository1 and 8 gives owner1/repository8.
QString repositoryName(int index) {
    return QStringLiteral("owner%1/repository%2").arg(index % 7).arg(index);
}

/// `count` pull requests over 50 repositories, with drafts, every mergeability, review
/// activity and checks state, and short stacks of branches.
QList<PullRequest> pullRequests(int count) {
    QList<PullRequest> list;
    list.reserve(count);
    const QDateTime base(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const QString repository = repositoryName(i % 50);
        const PullRequestID id{QStringLiteral("github"), QStringLiteral("github.com"), repository,
                               i + 1};
        // The cast relies on the enumeration having the values 0, 1 and 2.
        const auto mergeability = PullRequestMergeability(i % 3);
        ReviewActivity activity;
        activity.hasApproval = i % 4 == 0;
        activity.hasChangesRequested = i % 9 == 0;
        activity.hasCommentedReview = i % 5 == 0;
        // Derived from the three flags above so that they never contradict each other. Record 7
        // matches none of the divisors and has no submitted review.
        activity.hasSubmittedReview =
            activity.hasApproval || activity.hasChangesRequested || activity.hasCommentedReview;
        const ProgressCount checks{i % 6, (i % 3) * 3, i % 11 == 0 ? 1 : 0};
        // Every third pull request builds on the branch of the one before it.
        const QString head = QStringLiteral("feature-%1").arg(i);
        // Repositories repeat every 50 records, so i - 50 is the previous record of the same
        // repository: 52 builds on feature-2. Multiples of 3 start from main, which keeps a chain
        // to three records at most, such as 0, 50 and 100. Below 50 the difference is negative,
        // and a base such as feature--49 matches no head.
        const QString baseBranch =
            i % 3 == 0 ? QStringLiteral("main") : QStringLiteral("feature-%1").arg(i - 50);
        list.append(PullRequest(
            id, QStringLiteral("Change number %1").arg(i),
            QUrl(QStringLiteral("https://github.com/%1/pull/%2").arg(repository).arg(i + 1)),
            QStringLiteral("author%1").arg(i % 13), base.addSecs(i * 37), base.addSecs(i * 11),
            PullRequestState::open, i % 8 == 0, false, mergeability,
            BranchReference{repository, head}, BranchReference{repository, baseBranch},
            ReviewState::none, ProgressCount{i % 2, 2, 0}, checks, activity, std::nullopt));
    }
    return list;
}

// Covers 40 of the 50 repositories that pullRequests() uses, so a fifth of the records lie outside
// the selection: 1,000 of 5,000.
QSet<QString> selection() {
    QSet<QString> names;
    for (int i = 0; i < 40; ++i)
        names.insert(repositoryName(i));
    return names;
}

/// A settings file and a cache file for `count` pull requests, restored under every filter.
struct Setting {
    // Settings and cache file are both complete before makeModel() can be called, because a model
    // takes its filters and its snapshot from them while it is being constructed.
    explicit Setting(int count)
        : defaults(
              std::make_shared<JsonUserDefaults>(folder.filePath(QStringLiteral("settings.json"))))
        , cache(QUrl::fromLocalFile(folder.filePath(QStringLiteral("pull-requests.json")))) {
        QStringList names(selection().begin(), selection().end());
        names.sort();
        defaults->setStringArray(QStringLiteral("filters.repositories"), names);
        defaults->setBool(QStringLiteral("filters.repositoriesConfigured"), true);
        defaults->setStringArray(QStringLiteral("filters.status"), {"Draft", "Open"});
        defaults->setStringArray(QStringLiteral("filters.checks"), {"None", "Pass", "Pending"});
        defaults->setInteger(QStringLiteral("filters.schemaVersion"), 2);
        defaults->setStringArray(QStringLiteral("filters.reviewStates"),
                                 {"Approved", "Commented", "None"});
        defaults->setStringArray(QStringLiteral("filters.mergeability"), {"Mergeable", "Unknown"});
        defaults->setBool(QStringLiteral("notifications.unblocked"), false);

        // Lists all 50 repositories, including the ten that are not selected, so every cached pull
        // request has its summary.
        QList<RepositorySummary> repositories;
        for (int i = 0; i < 50; ++i)
            repositories.append(RepositorySummary{repositoryName(i), QStringLiteral("public"),
                                                  QStringLiteral("C++"), QStringLiteral("main"),
                                                  false});
        // The scope is the same selection() that the settings hold, and the states name only open,
        // the state of every generated record. A snapshot taken under other conditions than the
        // settings might not be adopted. The fixed refresh time keeps the file the same from run
        // to run.
        cache.save(CachedPullRequestSnapshot{
            pullRequests(count), repositories, QStringLiteral("octocat"),
            QDateTime(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC), ReviewerScope::myself, selection(),
            std::nullopt, QSet<PullRequestState>{PullRequestState::open}});
    }

    // Each call gives an independent model with its own provider and notifier. The settings object
    // is shared by all of them, so a change made through one model would be seen by the next.
    std::unique_ptr<PullRequestMenuModel> makeModel() const {
        return std::make_unique<PullRequestMenuModel>(
            std::make_shared<IdleProvider>(),
            VisitStore(defaults, QStringLiteral("lastVisitedAt.")), defaults, cache,
            std::make_shared<IdleNotifier>(), nullptr);
    }

    // Must stay the first member: the initialisers of the other two build their paths from it.
    // Members are destroyed in reverse order, so the directory is removed last.
    QTemporaryDir folder;
    std::shared_ptr<JsonUserDefaults> defaults;
    PullRequestDiskCache cache;
};

void rebuildRowsWithEveryFilter(benchmark::State& state) {
    const Setting setting(static_cast<int>(state.range(0)));
    const auto model = setting.makeModel();
    // Counts the records before filtering, so it must equal the requested number even though many
    // never become rows. Without this check a failed restore would be timed as a very fast
    // rebuild.
    if (model->allPullRequests().size() != state.range(0)) {
        state.SkipWithError("the snapshot did not restore");
        return;
    }
    for (auto _ : state) {
        model->rebuildRows();
        benchmark::DoNotOptimize(model->rows().size());
    }
    // Reports how many rows are left after the filters, which tells whether two results did the
    // same amount of work.
    state.counters["rows"] = static_cast<double>(model->rows().size());
}
BENCHMARK(rebuildRowsWithEveryFilter)->Arg(5000)->Unit(benchmark::kMillisecond);

void constructWithCachedSnapshot(benchmark::State& state) {
    const Setting setting(static_cast<int>(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        auto model = setting.makeModel();
        // Kept outside the model because the counter is set after the loop, when the last model no
        // longer exists.
        rows = model->rows().size();
        if (!model->hasSnapshot()) {
            state.SkipWithError("the snapshot did not restore");
            return;
        }
        // Destroying the model and draining its events stay out of the measured time. Draining in
        // every iteration also keeps leftovers of one model from running during the construction
        // of the next.
        state.PauseTiming();
        // Let the tasks of the released model end, as the event loop would.
        model.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(constructWithCachedSnapshot)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

// A main of its own is needed because the application object must exist before any model is made
// and before processEvents() is called.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize() removes the flags it knows from argv, so this check has to come after it.
    // Whatever is left is unknown and ends the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
