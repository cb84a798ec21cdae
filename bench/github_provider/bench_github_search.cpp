// Decoding and mapping of search pages as gh prints them: the provider's share of every page
// of a refresh, next to the gh process itself.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"
#include "pull_request_model/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <simdjson.h>

using namespace Qt::StringLiterals;

namespace {

// Negative minutes count back from the base time, and a page relies on this for its creation and
// update times. The offset goes in as seconds, so timestamp(4) gives 2024-05-01T08:04:00Z and
// timestamp(-300) gives 2024-05-01T03:00:00Z.
QString timestamp(int minutes) {
    return QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC)
        .addSecs(minutes * 60)
        .toString(Qt::ISODate);
}

// Shard names repeat after 60 indexes, which is how a page gets its re-runs. Index 60 has the name
// of index 0, but its workflow run id is one higher and its runAttempt is 2. As 60 is a multiple
// of 6, a re-run also has the conclusion of the run it repeats. The check run's own id stays
// unique within a page, because the index stays below the 1000 that separates two pulls.
QJsonObject checkRun(int pull, int index) {
    static const char* conclusions[] = {"SUCCESS", "SUCCESS", "SUCCESS",
                                        "NEUTRAL", "SKIPPED", "FAILURE"};
    QJsonObject run{
        {u"__typename"_s, u"CheckRun"_s},
        {u"name"_s, u"build (ubuntu-latest, shard %1)"_s.arg(index % 60)},
        {u"status"_s, u"COMPLETED"_s},
        {u"conclusion"_s, QString::fromLatin1(conclusions[index % 6])},
        {u"databaseId"_s, qint64(24000000000) + pull * 1000 + index},
        {u"startedAt"_s, timestamp(index)},
        {u"completedAt"_s, timestamp(index + 4)},
        {u"checkSuite"_s,
         QJsonObject{
             {u"app"_s, QJsonObject{{u"id"_s, u"MDM6QXBwMTUzNjg="_s}}},
             {u"workflowRun"_s,
              QJsonObject{{u"databaseId"_s, qint64(8800000000) + pull * 10 + index / 60},
                          {u"runAttempt"_s, 1 + index / 60},
                          {u"file"_s, QJsonObject{{u"path"_s, u".github/workflows/ci.yml"_s}}}}}}},
    };
    return run;
}

QJsonObject statusContext(int index) {
    return QJsonObject{{u"__typename"_s, u"StatusContext"_s},
                       {u"context"_s, u"ci/external-%1"_s.arg(index)},
                       {u"state"_s, index % 4 == 0 ? u"PENDING"_s : u"SUCCESS"_s},
                       {u"createdAt"_s, timestamp(index)}};
}

/// One realistic page: 50 pull requests, each with 20 latest reviews, 20 review requests
/// and 100 check contexts (mostly check runs, some of them re-runs, a few commit statuses).
QByteArray searchPage(int pageNumber) {
    static const char* reviewStates[] = {"APPROVED", "COMMENTED", "CHANGES_REQUESTED", "APPROVED",
                                         "DISMISSED"};
    QJsonArray nodes;
    for (int i = 0; i < 50; ++i) {
        // Numbers fall without overlap from page to page: page 0 holds 40000 down to 39951 and
        // page 1 starts at 39950. Pages 0 to 19 thus hold 1,000 different pull requests, the same
        // figure as issueCount below.
        const int number = 40000 - pageNumber * 50 - i;
        QJsonArray requests;
        for (int r = 0; r < 20; ++r) {
            // Indexes 0, 5, 10 and 15 are teams, which have a name and no login. The other 16 are
            // users, so the decoder meets both shapes of requestedReviewer.
            requests.append(
                r % 5 == 0 ? QJsonObject{{u"requestedReviewer"_s,
                                          QJsonObject{{u"name"_s, u"team-%1"_s.arg(r)}}}}
                           : QJsonObject{{u"requestedReviewer"_s,
                                          QJsonObject{{u"login"_s, u"reviewer-%1"_s.arg(r)}}}});
        }
        // Logins start at 10, so some reviewers, such as reviewer-11, are also among the requested
        // ones. Adding i rotates the states, so neighbouring pull requests do not have the same
        // list of reviews.
        QJsonArray reviews;
        for (int r = 0; r < 20; ++r)
            reviews.append(QJsonObject{
                {u"state"_s, QString::fromLatin1(reviewStates[(r + i) % 5])},
                {u"author"_s, QJsonObject{{u"login"_s, u"reviewer-%1"_s.arg(r + 10)}}}});
        // Every tenth context is a commit status, which leaves 90 check runs. Of these, the 36 at
        // index 60 and above repeat the name of an earlier one.
        QJsonArray contexts;
        for (int c = 0; c < 100; ++c)
            contexts.append(c % 10 == 9 ? statusContext(c) : checkRun(i, c));
        nodes.append(QJsonObject{
            {u"number"_s, number},
            {u"title"_s, u"Make the scheduler fair under load (part %1)"_s.arg(i)},
            {u"url"_s, u"https://github.com/octo-org/platform/pull/%1"_s.arg(number)},
            {u"createdAt"_s, timestamp(-i * 300)},
            {u"updatedAt"_s, timestamp(-i)},
            {u"state"_s, i % 17 == 0 ? u"MERGED"_s : u"OPEN"_s},
            {u"isDraft"_s, i % 7 == 0},
            {u"mergeable"_s, i % 9 == 0 ? u"CONFLICTING"_s : u"MERGEABLE"_s},
            {u"baseRefName"_s, u"main"_s},
            {u"headRefName"_s, u"feature/scheduler-%1"_s.arg(number)},
            {u"author"_s, QJsonObject{{u"login"_s, u"author-%1"_s.arg(i % 8)}}},
            {u"repository"_s, QJsonObject{{u"nameWithOwner"_s, u"octo-org/platform"_s}}},
            {u"baseRepository"_s, QJsonObject{{u"nameWithOwner"_s, u"octo-org/platform"_s}}},
            {u"headRepository"_s, QJsonObject{{u"nameWithOwner"_s, u"octo-org/platform"_s}}},
            {u"baseRef"_s, QJsonObject{{u"id"_s, u"REF_kwDOAbCdEf4AAAAB%1"_s.arg(i % 3)}}},
            {u"reviewRequests"_s, QJsonObject{{u"nodes"_s, requests}}},
            {u"latestReviews"_s, QJsonObject{{u"nodes"_s, reviews}}},
            {u"commits"_s,
             QJsonObject{
                 {u"nodes"_s,
                  QJsonArray{QJsonObject{
                      {u"commit"_s,
                       QJsonObject{{u"statusCheckRollup"_s,
                                    QJsonObject{{u"contexts"_s,
                                                 QJsonObject{{u"nodes"_s, contexts}}}}}}}}}}}},
        });
    }
    // The paging fields are the same on every page. Nothing here follows the cursor, as the
    // benchmarks hand the bytes straight to the decoder.
    const QJsonObject search{
        {u"issueCount"_s, 1000},
        {u"pageInfo"_s, QJsonObject{{u"hasNextPage"_s, true}, {u"endCursor"_s, u"Y3Vyc29yOjUw"_s}}},
        {u"nodes"_s, nodes},
    };
    // gh prints the reply as GitHub sends it: compact.
    return QJsonDocument(QJsonObject{{u"data"_s, QJsonObject{{u"search"_s, search}}}})
        .toJson(QJsonDocument::Compact);
}

// Expects a reply that has data, since the field is dereferenced unchecked; searchPage() always
// writes it. Only nodes that yield a pull request are counted, and the count gives callers a
// result to keep alive.
qsizetype decodeAndMap(const QByteArray& page) {
    // The envelope needs a name: the loop below walks a list inside it, which must live until the
    // last node is mapped.
    const GitHubProvider::Envelope envelope = GitHubProvider::Envelope::decode(page);
    qsizetype mapped = 0;
    for (const GitHubProvider::Node& node : envelope.data->search.nodes) {
        if (GitHubProvider::makePullRequest(node, u"github.com"_s, 2))
            ++mapped;
    }
    return mapped;
}

void BM_DecodeAndMapOnePage(benchmark::State& state) {
    // Building the page costs far more than a lookup, so it happens once, before the timed loop.
    const QByteArray page = searchPage(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeAndMap(page));
    state.counters["pageBytes"] = double(page.size());
    state.SetBytesProcessed(qint64(state.iterations()) * page.size());
}
BENCHMARK(BM_DecodeAndMapOnePage)->Unit(benchmark::kMillisecond);

// The two halves of the work, apart.
void BM_DecodeOnePage(benchmark::State& state) {
    const QByteArray page = searchPage(0);
    // The decoded envelope is a temporary that is destroyed at the end of the statement, so each
    // iteration also pays for releasing it.
    for (auto _ : state)
        benchmark::DoNotOptimize(GitHubProvider::Envelope::decode(page).data->search.nodes.size());
}
BENCHMARK(BM_DecodeOnePage)->Unit(benchmark::kMillisecond);

void BM_MapOnePage(benchmark::State& state) {
    // The page bytes are gone after this statement, so the envelope must own whatever the mapping
    // reads later.
    const GitHubProvider::Envelope envelope = GitHubProvider::Envelope::decode(searchPage(0));
    for (auto _ : state) {
        qsizetype mapped = 0;
        for (const GitHubProvider::Node& node : envelope.data->search.nodes)
            mapped += GitHubProvider::makePullRequest(node, u"github.com"_s, 2).has_value();
        benchmark::DoNotOptimize(mapped);
    }
}
BENCHMARK(BM_MapOnePage)->Unit(benchmark::kMillisecond);

// For scale: simdjson's own parse of the page (whole document, with its checks), reusing
// one parser as the reader does, and the reader's parse, which adds the document it keeps.
void BM_SimdjsonParseOnePage(benchmark::State& state) {
    const QByteArray page = searchPage(0);
    // Declared outside the loop so that its buffers are reused. The parsed root refers to memory
    // of the parser and is valid only until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        // get() returns an error code, and any value other than zero means failure.
        if (parser.parse(page.constData(), std::size_t(page.size())).get(root)) {
            state.SkipWithError("simdjson rejected the page");
            return;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * page.size());
}
BENCHMARK(BM_SimdjsonParseOnePage)->Unit(benchmark::kMillisecond);

void BM_ParseOnePageOnly(benchmark::State& state) {
    const QByteArray page = searchPage(0);
    // Asking isAbsent() gives the benchmark a cheap value that depends on the parse.
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonReader::parse(page).isAbsent());
    state.SetBytesProcessed(qint64(state.iterations()) * page.size());
}
BENCHMARK(BM_ParseOnePageOnly)->Unit(benchmark::kMillisecond);

void BM_DecodeAndMapTwentyPages(benchmark::State& state) {
    QList<QByteArray> pages;
    qsizetype bytes = 0;
    // Pages are generated and their sizes summed before timing starts. In the timed loop each
    // envelope is released before the next page is decoded, so only one is held at a time.
    for (int i = 0; i < 20; ++i) {
        pages.append(searchPage(i));
        bytes += pages.last().size();
    }
    for (auto _ : state) {
        qsizetype mapped = 0;
        for (const QByteArray& page : pages)
            mapped += decodeAndMap(page);
        benchmark::DoNotOptimize(mapped);
    }
    state.counters["totalBytes"] = double(bytes);
    state.SetBytesProcessed(qint64(state.iterations()) * bytes);
}
BENCHMARK(BM_DecodeAndMapTwentyPages)->Unit(benchmark::kMillisecond);

} // namespace

// The library's main creates no QCoreApplication, so benchmarks in this program cannot count on an
// event loop.
BENCHMARK_MAIN();
