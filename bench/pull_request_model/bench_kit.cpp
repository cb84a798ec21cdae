// Stacking and JSON coding of generated pull requests.

#include "pull_request_model/JsonCoding.h"
#include "pull_request_model/StackBuilder.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Everything but the branches and the update time follows from the number, through different
// divisors so that the properties mix. Number 10 is merged (10 % 4 = 2), unreviewed (10 % 5 = 0)
// and a draft (10 % 7 = 3). The separate minutes let two records share an identity and differ in
// age.
PullRequest generated(qint64 number, const QString& repository, const QString& head,
                      const QString& base, qint64 minutes) {
    static const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    const int kind = int(number % 7);
    // Open is listed twice, so half of the numbers are open.
    const PullRequestState states[] = {PullRequestState::open, PullRequestState::open,
                                       PullRequestState::merged, PullRequestState::closed};
    const ReviewState reviews[] = {ReviewState::none, ReviewState::pending, ReviewState::approved,
                                   ReviewState::commented, ReviewState::changesRequested};
    return PullRequest(PullRequestID{u"github"_s, u"github.com"_s, repository, number},
                       u"Generated pull request %1"_s.arg(number),
                       QUrl(u"https://github.com/%1/pull/%2"_s.arg(repository).arg(number)),
                       u"author%1"_s.arg(number % 13), start.addSecs(minutes * 60),
                       start.addSecs(-3600 * (number % 48)), states[number % 4], kind == 3, false,
                       PullRequestMergeability(number % 3), BranchReference{repository, head},
                       BranchReference{repository, base}, reviews[number % 5],
                       ProgressCount{number % 3, 2, 0}, ProgressCount{number % 5, 4, number % 2},
                       std::nullopt, number % 4 == 0 ? std::optional<qint64>(1) : std::nullopt);
}

/// `count` pull requests in groups of ten per repository: even groups are chains ten deep,
/// odd groups fan out from their first record. Every 50th record comes twice (an older copy
/// first), one head is shared by two records (ambiguous children), and three records form a
/// cycle with a tail.
QList<PullRequest> generatedPullRequests(qsizetype count) {
    QList<PullRequest> result;
    // Room for the repeated records and the five added at the end: a count of 1,000 gives 1,025
    // records in space for 1,028.
    result.reserve(count + count / 50 + 8);
    for (qint64 number = 0; number < count; ++number) {
        const qint64 group = number / 10;
        const qint64 position = number % 10;
        // The group is part of the repository name, so no two groups share a repository and
        // branches cannot link across them.
        const QString repository = u"org%1/repo%2"_s.arg(group % 17).arg(group);
        const QString head = u"g%1-b%2"_s.arg(group).arg(position);
        QString base = u"main"_s;
        // Number 23 is position 3 of group 2 and builds on g2-b2, the one before it. Number 13 is
        // position 3 of group 1 and builds on g1-b0, like all its siblings.
        if (position > 0)
            base = u"g%1-b%2"_s.arg(group).arg(group % 2 == 0 ? position - 1 : 0);
        // The copy has the same identity but an update time five minutes earlier.
        if (number % 50 == 0)
            result.append(generated(number, repository, head, base, number - 5));
        result.append(generated(number, repository, head, base, number));
    }
    // These join the repository of group 0, so g0-b3 is now the head of two records and number 4,
    // which builds on it, has two possible parents. The ring has no record based on main, so none
    // of its three is a natural root. Numbers above count cannot collide with those of the loop.
    const QString repository = u"org0/repo0"_s;
    result.append(generated(count + 1, repository, u"g0-b3"_s, u"main"_s, 1));
    result.append(generated(count + 2, repository, u"ring-a"_s, u"ring-c"_s, 2));
    result.append(generated(count + 3, repository, u"ring-b"_s, u"ring-a"_s, 3));
    result.append(generated(count + 4, repository, u"ring-c"_s, u"ring-b"_s, 4));
    result.append(generated(count + 5, repository, u"tail"_s, u"ring-a"_s, 5));
    return result;
}

void stackRows(benchmark::State& state) {
    const QList<PullRequest> input = generatedPullRequests(state.range(0));
    for (auto _ : state) {
        QList<PullRequestRow> rows = StackBuilder::rows(input);
        benchmark::DoNotOptimize(rows);
    }
    // The fit uses the requested count, not the slightly longer list that is really stacked.
    state.SetComplexityN(state.range(0));
}
// Sizes a factor of ten apart give the n log n fit a wide range.
BENCHMARK(stackRows)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

/// The floor under stacking: one pass that only reads what stacking must read of every
/// record (identity, both branches, update time). When this grows faster than the input, the
/// growth is the memory the records live in, not the stacking's own work.
void readBranches(benchmark::State& state) {
    const QList<PullRequest> input = generatedPullRequests(state.range(0));
    for (auto _ : state) {
        size_t sum = 0;
        // The hashes make the pass read the branch strings themselves, and the sum only keeps that
        // work from being dropped.
        for (const PullRequest& record : input)
            sum += qHash(record.id()) ^ qHash(record.head()) ^ qHash(record.base()) ^
                   size_t(record.updatedAt().toMSecsSinceEpoch());
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(readBranches)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

QByteArray writeRecords(const QList<PullRequest>& records) {
    JsonWriter writer;
    writeJsonArray(writer, records);
    return writer.data();
}

void writeJson1000(benchmark::State& state) {
    // The generator returns 1,025 records, so the list is cut to a round number. The cut keeps
    // numbers 0 to 979 with 20 repeated copies, and drops the shared head and the cycle.
    const QList<PullRequest> records = generatedPullRequests(1000).first(1000);
    for (auto _ : state) {
        QByteArray text = writeRecords(records);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(writeJson1000)->Unit(benchmark::kMillisecond);

void readJson1000(benchmark::State& state) {
    // Written once before timing, so only parsing and building the records are measured.
    const QByteArray text = writeRecords(generatedPullRequests(1000).first(1000));
    for (auto _ : state) {
        QList<PullRequest> records = fromJsonArray<PullRequest>(JsonReader::parse(text));
        benchmark::DoNotOptimize(records);
    }
}
BENCHMARK(readJson1000)->Unit(benchmark::kMillisecond);

void roundTripJson1000(benchmark::State& state) {
    // The same records as in the two benchmarks above, so its time can be set against their sum.
    const QList<PullRequest> records = generatedPullRequests(1000).first(1000);
    for (auto _ : state) {
        QList<PullRequest> back =
            fromJsonArray<PullRequest>(JsonReader::parse(writeRecords(records)));
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(roundTripJson1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
