// Start of the application to its first painted rows, from a cache of 1,000 pull requests,
// and its idle memory with those rows shown, each beside the same figures of a bare Qt
// window program (app_bare_window) measured in the same run.
//
// Each iteration starts both programs afresh, one after the other so that both figures see the
// same load of the machine, in a private HOME (settings that select the
// cached repositories, and the cache file), with no session bus and no gh sign-in, and times
// it until it prints "brindlecot: first rows painted" (the application's
// BRINDLECOT_REPORT_FIRST_PAINT hook). Its memory is read once the program has sat idle for
// a while after that: VmRSS, and from /proc/PID/smaps_rollup the PSS (shared pages counted
// in part, so libraries that other programs map weigh less) and the private memory
// (Private_Clean + Private_Dirty, the pages that only this process holds). Both programs run on a
// private Xvfb server with the xcb platform, as on a desktop, when Xvfb is installed; otherwise on
// the offscreen platform. Run with ./dev bench.

#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "brindlecot/services/PullRequestDiskCache.h"
#include "platform/JsonUserDefaults.h"
#include "pull_request_model/PullRequest.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr int pullRequestCount = 1000;
constexpr int repositoryCount = 40;
constexpr int idleSettleMs = 2000;

QString repositoryName(int index) {
    return QStringLiteral("octo/repo-%1").arg(index);
}

PullRequest pullRequest(int number) {
    const QString repository = repositoryName(number % repositoryCount);
    const QDateTime updated =
        QDateTime::fromSecsSinceEpoch(1'760'000'000 + qint64(number) * 60, QTimeZone::utc());
    // Every tenth one is stacked on the one before it, as stacks occur in real lists.
    const QString base = number % 10 == 0 ? QStringLiteral("feature/topic-%1").arg(number - 1)
                                          : QStringLiteral("main");
    return PullRequest(
        PullRequestID{QStringLiteral("github"), QStringLiteral("github.com"), repository, number},
        QStringLiteral("Improve the widget factory's handling of edge case %1").arg(number),
        QUrl(QStringLiteral("https://github.com/%1/pull/%2").arg(repository).arg(number)),
        QStringLiteral("author%1").arg(number % 17), updated, updated.addDays(-3),
        PullRequestState::open, number % 5 == 0, number % 7 == 0, std::nullopt,
        BranchReference{repository, QStringLiteral("feature/topic-%1").arg(number)},
        BranchReference{repository, base}, ReviewState::pending, ProgressCount{number % 2, 2, 0},
        ProgressCount{3, 4, number % 2}, std::nullopt,
        number % 4 == 0 ? std::optional<qint64>(2) : std::nullopt);
}

/// A private HOME whose settings select every cached repository and whose cache holds the
/// pull requests, taken under those same conditions so that the application adopts it.
class Home {
public:
    Home() {
        const QString root = m_folder.path();
        for (const char* folder : {"config", "data", "cache", "state", "runtime", "gh"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner);

        QStringList repositories;
        QSet<QString> scope;
        for (int i = 0; i < repositoryCount; ++i) {
            repositories.append(repositoryName(i));
            scope.insert(repositoryName(i));
        }
        JsonUserDefaults settings(
            root + QStringLiteral("/config/app.brindlecot.Brindlecot/settings.json"));
        settings.setStringArray(QStringLiteral("filters.repositories"), repositories);
        settings.setBool(QStringLiteral("filters.repositoriesConfigured"), true);

        CachedPullRequestSnapshot snapshot;
        for (int number = 1; number <= pullRequestCount; ++number)
            snapshot.pullRequests.append(pullRequest(number));
        for (const QString& name : std::as_const(repositories))
            snapshot.repositories.append(RepositorySummary{name, QStringLiteral("public"),
                                                           QStringLiteral("C++"),
                                                           QStringLiteral("main"), false});
        snapshot.account = QStringLiteral("octocat");
        snapshot.refreshedAt = QDateTime::currentDateTimeUtc();
        snapshot.reviewerScope = ReviewerScope::myself;
        snapshot.repositoryScope = scope;
        snapshot.states = QSet<PullRequestState>{PullRequestState::open};
        PullRequestDiskCache(
            QUrl::fromLocalFile(
                root + QStringLiteral("/data/app.brindlecot.Brindlecot/pull-requests.json")))
            .save(snapshot);
    }

    QProcessEnvironment environment(const QString& display) const {
        const QString root = m_folder.path();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), root);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/state"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        // gh, if the application finds one, has no sign-in here and so never goes online.
        environment.insert(QStringLiteral("GH_CONFIG_DIR"), root + QStringLiteral("/gh"));
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        if (display.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        environment.insert(QStringLiteral("BRINDLECOT_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        return environment;
    }

private:
    QTemporaryDir m_folder;
};

/// A private X server for the whole run, when Xvfb is installed.
class Display {
public:
    Display() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        if (!m_server.waitForStarted(30000))
            return;
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(30000);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~Display() {
        m_server.kill();
        m_server.waitForFinished(10000);
    }
    /// Empty when there is no X server: the programs then run offscreen.
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

Display& display() {
    static Display server;
    return server;
}

struct Run {
    double seconds = 0;
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
    qint64 privateKiB = 0;
};

/// The value in KiB of each "Name:   123 kB" line of a /proc file, by name.
QHash<QByteArray, qint64> kibFields(const QString& path) {
    QHash<QByteArray, qint64> fields;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            fields.insert(line.left(colon),
                          line.mid(colon + 1).trimmed().split(' ').value(0).toLongLong());
    }
    return fields;
}

void readMemory(qint64 pid, Run& run) {
    run.rssKiB = kibFields(QStringLiteral("/proc/%1/status").arg(pid)).value("VmRSS");
    const QHash<QByteArray, qint64> rollup =
        kibFields(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    run.pssKiB = rollup.value("Pss");
    run.privateKiB = rollup.value("Private_Clean") + rollup.value("Private_Dirty");
}

bool launch(const QString& program, const Home& home, Run& run, std::string& error) {
    QProcess process;
    process.setProcessEnvironment(home.environment(display().name()));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(30000)) {
        error = "cannot start " + program.toStdString();
        return false;
    }
    QByteArray output;
    while (!output.contains("first rows painted")) {
        if (process.state() != QProcess::Running || clock.elapsed() > 60000) {
            error = program.toStdString() + " never reported its first painted rows: " +
                    process.readAllStandardError().left(2000).toStdString();
            process.kill();
            process.waitForFinished(10000);
            return false;
        }
        if (process.waitForReadyRead(1000))
            output += process.readAllStandardOutput();
    }
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    // Let the start-up work that follows the first paint settle before reading memory.
    process.waitForFinished(idleSettleMs);
    readMemory(process.processId(), run);
    process.kill();
    process.waitForFinished(10000);
    if (run.rssKiB == 0 || run.pssKiB == 0) {
        error = "cannot read the memory of " + program.toStdString() + " from /proc";
        return false;
    }
    return true;
}

std::map<std::string, std::vector<Run>>& results() {
    static std::map<std::string, std::vector<Run>> all;
    return all;
}

template <typename Field> double median(std::vector<Run> runs, Field field) {
    if (runs.empty())
        return 0;
    std::sort(runs.begin(), runs.end(),
              [&](const Run& a, const Run& b) { return field(a) < field(b); });
    return field(runs[runs.size() / 2]);
}

double rss(const Run& run) {
    return double(run.rssKiB);
}
double pss(const Run& run) {
    return double(run.pssKiB);
}
double privateMemory(const Run& run) {
    return double(run.privateKiB);
}

/// Each iteration starts both programs, one after the other, so that the two figures are
/// taken under the same load of a shared machine; which one goes first alternates. The
/// iteration's time is the application's; the bare window's runs are kept beside it.
void startToFirstRows(benchmark::State& state) {
    Home home;
    std::vector<Run>& bareRuns = results()["bare_window"];
    std::vector<Run>& appRuns = results()["brindlecot"];
    bool bareFirst = true;
    for (auto _ : state) {
        Run bare, app;
        std::string error;
        const bool launched =
            bareFirst ? launch(QStringLiteral(BRINDLECOT_BARE_WINDOW), home, bare, error) &&
                            launch(QStringLiteral(BRINDLECOT_APPLICATION), home, app, error)
                      : launch(QStringLiteral(BRINDLECOT_APPLICATION), home, app, error) &&
                            launch(QStringLiteral(BRINDLECOT_BARE_WINDOW), home, bare, error);
        if (!launched) {
            state.SkipWithError(error.c_str());
            return;
        }
        bareFirst = !bareFirst;
        state.SetIterationTime(app.seconds);
        bareRuns.push_back(bare);
        appRuns.push_back(app);
    }
    state.counters["VmRSS_KiB"] = median(appRuns, rss);
    state.counters["bare_VmRSS_KiB"] = median(bareRuns, rss);
    state.counters["PSS_KiB"] = median(appRuns, pss);
    state.counters["bare_PSS_KiB"] = median(bareRuns, pss);
    state.counters["private_KiB"] = median(appRuns, privateMemory);
    state.counters["bare_private_KiB"] = median(bareRuns, privateMemory);
}

/// One line of the summary: the application's median beside the bare window's.
void report(const char* what, double app, double bare, const char* unit, const char* limit) {
    std::printf("%-46s brindlecot %8.1f %s, bare window %8.1f %s, ratio %.2f%s\n", what, app, unit,
                bare, unit, bare > 0 ? app / bare : 0.0, limit);
}

} // namespace

BENCHMARK(startToFirstRows)
    ->Name("startToFirstRows/brindlecot_1000_rows_beside_bare_window")
    ->UseManualTime()
    // Start-up times on a shared machine scatter by tens of percent from run to run: enough
    // runs that the medians hold still.
    ->Iterations(25)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& bare = results()["bare_window"];
    const auto& app = results()["brindlecot"];
    if (bare.empty() || app.empty())
        return 0;
    const auto milliseconds = [](const Run& run) { return run.seconds * 1000; };
    std::printf("\nmedians of %zu runs each, on %s\n", app.size(),
                display().name().isEmpty() ? "the offscreen platform" : "Xvfb (xcb platform)");
    report("start to first painted rows:", median(app, milliseconds), median(bare, milliseconds),
           "ms", " (limit 1.50)");
    report("idle VmRSS with rows shown:", median(app, rss), median(bare, rss), "KiB",
           " (limit 1.50)");
    report("idle PSS with rows shown:", median(app, pss), median(bare, pss), "KiB",
           " (limit 1.50)");
    report("idle private memory (Private_Clean + _Dirty):", median(app, privateMemory),
           median(bare, privateMemory), "KiB", "");
    return 0;
}
