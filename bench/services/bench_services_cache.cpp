// Saving the last refresh's result and reading it back at start, with 1,000 pull requests:
// both happen on the main thread, so each must stay well inside a frame's budget.

#include "services/SampleSnapshots.h"

#include "brindlecot/services/PullRequestDiskCache.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int pullRequestCount = 1000;

void saveSnapshot(benchmark::State& state) {
    QTemporaryDir dir;
    const PullRequestDiskCache cache(
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("app/pull-requests.json"))));
    const CachedPullRequestSnapshot snapshot = sampleSnapshot(pullRequestCount, 1);
    for (auto _ : state)
        cache.save(snapshot);
    state.counters["bytes"] = double(QFile(cache.fileURL().toLocalFile()).size());
}

void restoreSnapshot(benchmark::State& state) {
    QTemporaryDir dir;
    const PullRequestDiskCache cache(
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("app/pull-requests.json"))));
    cache.save(sampleSnapshot(pullRequestCount, 1));
    for (auto _ : state) {
        // As the model does at start: read the whole file, then decode it.
        QFile file(cache.fileURL().toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cache file missing");
            return;
        }
        const CachedPullRequestSnapshot snapshot =
            CachedPullRequestSnapshot::fromJsonBytes(file.readAll());
        benchmark::DoNotOptimize(snapshot.pullRequests.size());
    }
}

} // namespace

BENCHMARK(saveSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(restoreSnapshot)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
