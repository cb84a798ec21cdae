/*
 * Checks how PullRequestDiskCache and CachedPullRequestSnapshot turn snapshots into a JSON file
 * and back. The first tests pin the written form and what the reader accepts; the next ones cover
 * load(), with and without a read that was started earlier, and paths that are not regular files.
 * The last ones make saving fail, through a size limit, a blocked folder and a killed process, and
 * require the file to hold one complete snapshot afterwards. Snapshots come from
 * sampleSnapshot(count, generation), so an expected value can be rebuilt at any point and compared
 * whole.
 */
#include "SampleSnapshots.h"

#include "brindlecot/services/PullRequestDiskCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Missing and empty files look the same here, so a test that cares about the difference has to
// check for the file itself.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

/// Lowers this process's file size limit for its lifetime, so that a large write fails with
/// EFBIG even for root (where permissions would not stop it).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The signal's default action ends the process. Ignored, it lets the write return an error
        // that save() can report. The destructor restores the limit but leaves the signal ignored.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Starts from the saved values so that the hard limit stays as it was. A process may raise
        // its soft limit again up to the hard one, which is what the destructor relies on.
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit holds for each file this process writes, so keep the object's scope down to the
    // one save that is meant to fail.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

// There is no init() here, so the tests stay independent by using different names inside the one
// shared folder.
class PullRequestDiskCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultLocationIsTheApplicationsDataFolder();
    void jsonMembersInOrderWithoutNulls_data();
    void jsonMembersInOrderWithoutNulls();
    void roundTripKeepsEveryField();
    void datesAreWrittenInWholeSeconds();
    void reading_data();
    void reading();
    void loadingTheFile_data();
    void loadingTheFile();
    void earlierReadIsTakenOnceAndDroppedBySave();
    void onlyARegularFileIsRead_data();
    void onlyARegularFileIsRead();
    void saveCreatesTheMissingFolderChain();
    void failedWriteLeavesTheOldFile();
    void folderThatCannotBeCreatedThrows();
    void killedSaveNeverLeavesAHalfWrittenFile();

private:
    // Lives as long as the test object. A new test needs a subfolder name of its own, or it may
    // find another test's files.
    QTemporaryDir m_dir;
};

// Needs XDG_DATA_HOME to be set for the test run, because the expected path is built from it. The
// last step really saves to that default location.
void PullRequestDiskCacheTest::defaultLocationIsTheApplicationsDataFolder() {
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") +
                             QStringLiteral("/app.brindlecot.Brindlecot/pull-requests.json");
    QCOMPARE(PullRequestDiskCache().fileURL(), QUrl::fromLocalFile(expected));

    const QUrl given = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("elsewhere/cache.json")));
    QCOMPARE(PullRequestDiskCache(given).fileURL(), given);

    PullRequestDiskCache().save(sampleSnapshot(2));
    QVERIFY(QFileInfo::exists(expected));
}

// Lists the members in the order in which they must appear in the file.
void PullRequestDiskCacheTest::jsonMembersInOrderWithoutNulls_data() {
    QTest::addColumn<CachedPullRequestSnapshot>("snapshot");
    QTest::addColumn<QStringList>("members");

    const CachedPullRequestSnapshot full = [] {
        CachedPullRequestSnapshot s = sampleSnapshot(3);
        s.reviewFilters = QSet<QString>{QStringLiteral("Approved")};
        return s;
    }();
    QTest::newRow("every member") << full << QStringList{"pullRequests",  "repositories",
                                                         "account",       "refreshedAt",
                                                         "reviewerScope", "repositoryScope",
                                                         "reviewFilters", "states"};

    // The two empty lists have to be written all the same, while the optional members without a
    // value have to be left out.
    CachedPullRequestSnapshot bare{
        {},           {},           std::nullopt, sampleTime(1'765'000'000),
        std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    QTest::newRow("optional members absent")
        << bare << QStringList{"pullRequests", "repositories", "refreshedAt"};

    // sampleSnapshot() sets no review filters, so with the account cleared two of the eight
    // members are missing.
    CachedPullRequestSnapshot refresh = sampleSnapshot(1);
    refresh.account.reset();
    QTest::newRow("as a refresh stores it, account unknown")
        << refresh << QStringList{"pullRequests",  "repositories",    "refreshedAt",
                                  "reviewerScope", "repositoryScope", "states"};
}

// Checks the set of members on the parsed object and their order on the raw text, because
// QJsonObject sorts its keys and so loses the order of the file.
void PullRequestDiskCacheTest::jsonMembersInOrderWithoutNulls() {
    QFETCH(CachedPullRequestSnapshot, snapshot);
    QFETCH(QStringList, members);

    const QString path =
        m_dir.filePath(QStringLiteral("form/%1.json").arg(QTest::currentDataTag()));
    PullRequestDiskCache(QUrl::fromLocalFile(path)).save(snapshot);
    const QByteArray bytes = readAll(path);

    // This is a plain text search, so the sample data must not contain the word "null" either. The
    // same goes for a colon followed by a space in the next check.
    QVERIFY2(!bytes.contains("null"), bytes.left(300).constData());
    QVERIFY2(!bytes.contains('\n') && !bytes.contains(": "), "written compactly");
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    QStringList present = object.keys();
    present.sort();
    QStringList expected = members;
    expected.sort();
    QCOMPARE(present, expected);

    // Starting at -1 makes a missing member fail as well: indexOf() then gives -1, which is never
    // greater than the previous position. The first member is found at 1, right after the opening
    // brace.
    qsizetype previous = -1;
    for (const QString& member : members) {
        // Finds the first match anywhere in the text, nested objects included, so a nested key of
        // the same name can affect the position.
        const qsizetype at = bytes.indexOf(QByteArray("\"") + member.toUtf8() + "\":");
        QVERIFY2(at > previous, qPrintable(member + QStringLiteral(" out of order")));
        previous = at;
    }
}

void PullRequestDiskCacheTest::roundTripKeepsEveryField() {
    CachedPullRequestSnapshot snapshot = sampleSnapshot(25, 3);
    // An empty set is not the same as no set: it has to come back as present and empty.
    snapshot.reviewFilters = QSet<QString>{};
    snapshot.states = QSet<PullRequestState>{PullRequestState::open, PullRequestState::merged};
    const QString path = m_dir.filePath(QStringLiteral("roundtrip/pull-requests.json"));
    PullRequestDiskCache(QUrl::fromLocalFile(path)).save(snapshot);

    const CachedPullRequestSnapshot read = CachedPullRequestSnapshot::fromJsonBytes(readAll(path));
    // Comparing some members one at a time first makes a failure name the member; the comparison
    // of the whole snapshot then covers the rest.
    QCOMPARE(read.pullRequests, snapshot.pullRequests);
    QCOMPARE(read.repositories, snapshot.repositories);
    QCOMPARE(read.repositoryScope, snapshot.repositoryScope);
    QCOMPARE(read.states, snapshot.states);
    QCOMPARE(read.reviewFilters, snapshot.reviewFilters);
    QVERIFY(read == snapshot);

    // Pins the words used in the file, which a round trip alone would not notice if writer and
    // reader changed together.
    const QJsonObject object = QJsonDocument::fromJson(readAll(path)).object();
    QCOMPARE(object.value(QStringLiteral("reviewerScope")).toString(), QStringLiteral("myself"));
    QCOMPARE(object.value(QStringLiteral("account")).toString(), QStringLiteral("generation-3"));
    // A QSet has no order of its own, yet the file must list "open" before "merged", so the writer
    // has to choose a fixed order, and not the alphabetical one.
    QCOMPARE(object.value(QStringLiteral("states")).toVariant().toStringList(),
             (QStringList{"open", "merged"}));
}

void PullRequestDiskCacheTest::datesAreWrittenInWholeSeconds() {
    CachedPullRequestSnapshot snapshot = sampleSnapshot(0);
    // The fraction has to be cut off, not rounded: 05:48:20.750 is written as 05:48:20, where
    // rounding would give 05:48:21.
    const QDateTime fractional = sampleTime(1'765'432'100).addMSecs(750);
    snapshot.refreshedAt = fractional;
    // Sixty seconds earlier, 1765432100 becomes 1765432040. sampleSnapshot(0) holds no pull
    // requests, so first() further down is this one.
    snapshot.pullRequests.append(
        samplePullRequest(9, QStringLiteral("octo/widgets"), {}, fractional.addSecs(-60)));
    const QString path = m_dir.filePath(QStringLiteral("dates/pull-requests.json"));
    PullRequestDiskCache(QUrl::fromLocalFile(path)).save(snapshot);

    const QByteArray bytes = readAll(path);
    QVERIFY2(bytes.contains("\"refreshedAt\":\"2025-12-11T05:48:20Z\""),
             bytes.right(300).constData());
    QVERIFY2(bytes.contains("\"updatedAt\":\"2025-12-11T05:47:20Z\""), bytes.left(600).constData());

    const CachedPullRequestSnapshot read = CachedPullRequestSnapshot::fromJsonBytes(bytes);
    QCOMPARE(read.refreshedAt, sampleTime(1'765'432'100));
    QCOMPARE(read.pullRequests.first().updatedAt(), sampleTime(1'765'432'040));
}

void PullRequestDiskCacheTest::reading_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("repositoryScopeSize"); // -1: absent

    // Has no braces, so that a row can add members before closing the object. Its one repository
    // and its date are what reading() checks in the rows that decode.
    const QByteArray base =
        R"("pullRequests":[],"repositories":[{"fullName":"octo/a"}],"refreshedAt":"2026-01-02T03:04:05Z")";
    QTest::newRow("older form without conditions") << "{" + base + "}" << true << -1;
    QTest::newRow("null members read as absent")
        << "{" + base +
               R"(,"account":null,"reviewerScope":null,"repositoryScope":null,"reviewFilters":null,"states":null})"
        << true << -1;
    QTest::newRow("unknown members ignored") << "{" + base + R"(,"future":{"x":1}})" << true << -1;
    // Three entries with one repeated leave a set of two.
    QTest::newRow("set duplicates collapse")
        << "{" + base + R"(,"repositoryScope":["octo/a","octo/a","octo/b"]})" << true << 2;
    QTest::newRow("missing refreshedAt")
        << QByteArray(R"({"pullRequests":[],"repositories":[]})") << false << -1;
    QTest::newRow("unknown state word")
        << "{" + base + R"(,"states":["open","reopened"]})" << false << -1;
    // The words are matched with their case: "myself" is valid, "Myself" is not.
    QTest::newRow("unknown scope word")
        << "{" + base + R"(,"reviewerScope":"Myself"})" << false << -1;
    // Has a space in place of the "T" and no "Z" at the end.
    QTest::newRow("date in another form")
        << QByteArray(
               R"({"pullRequests":[],"repositories":[],"refreshedAt":"2026-01-02 03:04:05"})")
        << false << -1;
    // Dropping ten characters removes `03:04:05Z"`, so the text ends inside a string and the
    // object is never closed.
    QTest::newRow("truncated document") << "{" + base.left(base.size() - 10) << false << -1;
    QTest::newRow("not an object") << QByteArray("[]") << false << -1;
}

void PullRequestDiskCacheTest::reading() {
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    QFETCH(int, repositoryScopeSize);

    if (!decodes) {
        QVERIFY_THROWS_EXCEPTION(DecodingError, CachedPullRequestSnapshot::fromJsonBytes(json));
        return;
    }
    const CachedPullRequestSnapshot snapshot = CachedPullRequestSnapshot::fromJsonBytes(json);
    QCOMPARE(snapshot.repositories.size(), 1);
    // 1767323045 seconds is 2026-01-02T03:04:05Z, the date in the base text.
    QCOMPARE(snapshot.refreshedAt, sampleTime(1'767'323'045));
    // No row gives these four a real value, so they have to be absent whether the JSON leaves them
    // out or says null.
    QVERIFY(!snapshot.account && !snapshot.reviewerScope && !snapshot.reviewFilters &&
            !snapshot.states);
    // Folds "absent" and the size into one number, which keeps an absent scope (-1) apart from an
    // empty one (0).
    QCOMPARE(snapshot.repositoryScope ? int(snapshot.repositoryScope->size()) : -1,
             repositoryScopeSize);
}

// The same three files are loaded both ways with the same expected result, so a read started
// earlier must not be noticeable to the caller. A missing file is no error, while a damaged one
// is.
void PullRequestDiskCacheTest::loadingTheFile_data() {
    QTest::addColumn<bool>("readEarlier");
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<int>("pullRequests");   // -1: nothing read, -2: DecodingError

    // Taken from toJsonBytes() so that the file can be written without going through save(), which
    // another test covers.
    const QByteArray saved = sampleSnapshot(3).toJsonBytes();
    for (const bool readEarlier : {false, true}) {
        const char* how = readEarlier ? "read earlier on another thread" : "read at once";
        QTest::addRow("%s, saved snapshot", how) << readEarlier << saved << 3;
        QTest::addRow("%s, no file", how) << readEarlier << QByteArray() << -1;
        QTest::addRow("%s, truncated file", how)
            << readEarlier << saved.left(saved.size() / 2) << -2;
    }
}

void PullRequestDiskCacheTest::loadingTheFile() {
    QFETCH(bool, readEarlier);
    QFETCH(QByteArray, content);
    QFETCH(int, pullRequests);

    const QString path =
        m_dir.filePath(QStringLiteral("loading/%1.json").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The file is closed at the end of this block, so its content is complete before the other
    // thread starts reading.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // What the earlier read found, or failed with, is what load() gives.
    const PullRequestDiskCache cache =
        readEarlier ? PullRequestDiskCache(
                          url, std::async(std::launch::async,
                                          [url] { return PullRequestDiskCache(url).load(); }))
                    : PullRequestDiskCache(url);

    if (pullRequests == -2) {
        QVERIFY_THROWS_EXCEPTION(DecodingError, cache.load());
        return;
    }
    const std::optional<CachedPullRequestSnapshot> read = cache.load();
    QCOMPARE(read ? int(read->pullRequests.size()) : -1, pullRequests);
}

void PullRequestDiskCacheTest::earlierReadIsTakenOnceAndDroppedBySave() {
    // Each earlier read has read the file before it is rewritten: a load that read the file
    // again would see the rewritten content.
    const QString path = m_dir.filePath(QStringLiteral("earlier/pull-requests.json"));
    const QUrl url = QUrl::fromLocalFile(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The file is flushed and closed when the lambda returns, so a load that follows sees the new
    // content.
    const auto writeFile = [&](int count) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(sampleSnapshot(count).toJsonBytes());
    };
    // The promise is fulfilled before the cache is built, so the earlier read is known to hold
    // this content and no timing is involved.
    const auto readEarlier = [&](int count) {
        writeFile(count);
        std::promise<std::optional<CachedPullRequestSnapshot>> read;
        read.set_value(PullRequestDiskCache(url).load());
        return PullRequestDiskCache(url, read.get_future());
    };

    // The first load of any copy takes it; the next one reads the file.
    const PullRequestDiskCache cache = readEarlier(2);
    // The copy shares the earlier read with the original: loading through the copy uses it up for
    // both. The copy then gives 2 and the original 5, the number now in the file.
    const PullRequestDiskCache copy = cache;
    writeFile(5);
    std::optional<CachedPullRequestSnapshot> read = copy.load();
    QVERIFY(read);
    QCOMPARE(read->pullRequests.size(), 2);
    read = cache.load();
    QVERIFY(read);
    QCOMPARE(read->pullRequests.size(), 5);

    // What was read before a save is not the file's content after it.
    const PullRequestDiskCache saved = readEarlier(2);
    // Without the drop, the load below would give the 2 pull requests read earlier and not the 4
    // just saved.
    saved.save(sampleSnapshot(4));
    read = saved.load();
    QVERIFY(read);
    QCOMPARE(read->pullRequests.size(), 4);
}

// A path that is not a regular file counts as no snapshot, not as an error. Links are followed, so
// a link to a regular file is read as usual.
void PullRequestDiskCacheTest::onlyARegularFileIsRead_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("pullRequests"); // -1: no snapshot

    const struct {
        const char* kind;
        int pullRequests;
    } kinds[] = {{"fifo", -1},
                 {"symlink to a fifo", -1},
                 {"folder", -1},
                 {"symlink to a device", -1},
                 {"symlink to a file", 3}};
    for (const auto& [kind, pullRequests] : kinds)
        QTest::addRow("%s", kind) << QString::fromLatin1(kind) << pullRequests;
}

void PullRequestDiskCacheTest::onlyARegularFileIsRead() {
    QFETCH(QString, kind);
    QFETCH(int, pullRequests);

    const QString folder = m_dir.filePath(QStringLiteral("kinds/%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/pull-requests.json");
    const QString fifo = folder + QStringLiteral("/fifo");
    // The FIFO and the saved file are made for each row, though a row uses at most one of them.
    // Each row has its own folder, so the names do not clash.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString file = folder + QStringLiteral("/saved.json");
    PullRequestDiskCache(QUrl::fromLocalFile(file)).save(sampleSnapshot(3));
    // Renaming puts the FIFO itself at the cache's path, while the link rows leave their target in
    // place beside it.
    if (kind == QLatin1String("fifo"))
        QVERIFY(QFile::rename(fifo, path));
    else if (kind == QLatin1String("symlink to a fifo"))
        QVERIFY(QFile::link(fifo, path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("symlink to a device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
    else
        QVERIFY(QFile::link(file, path));

    // The read runs on a thread of its own, so that a read that waits for the FIFO's writer
    // fails the test instead of hanging it.
    const PullRequestDiskCache cache(QUrl::fromLocalFile(path));
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here. The cache is captured by copy, so the thread does not depend on this function's
    // variable.
    auto read = std::async(std::launch::async, [cache] { return cache.load(); });
    // The future of std::async waits for its thread when it is destroyed, so leaving the test with
    // the reader still stuck would hang after all. That is why the reader is released before QFAIL
    // returns.
    if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Give the waiting reader its writer, and an empty file, so its thread ends.
        QFile writer(QFileInfo(path).isSymLink() ? fifo : path);
        (void)writer.open(QIODevice::WriteOnly);
        writer.close();
        QFAIL("reading the cache waited on something that is not a regular file");
    }
    std::optional<CachedPullRequestSnapshot> snapshot;
    try {
        // Rethrows here what the thread threw. Reading from /dev/null yields no bytes, for
        // instance, and if that were parsed it would end up as a DecodingError.
        snapshot = read.get();
    } catch (const DecodingError& error) {
        QFAIL(qPrintable(QStringLiteral("read as a damaged file: ") + error.message()));
    }
    QCOMPARE(snapshot ? int(snapshot->pullRequests.size()) : -1, pullRequests);
}

void PullRequestDiskCacheTest::saveCreatesTheMissingFolderChain() {
    const QString path =
        m_dir.filePath(QStringLiteral("chain/of/missing/folders/pull-requests.json"));
    // Makes sure that the folders really are missing, as otherwise the save below would prove
    // nothing about creating them.
    QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
    PullRequestDiskCache(QUrl::fromLocalFile(path)).save(sampleSnapshot(4));
    QCOMPARE(CachedPullRequestSnapshot::fromJsonBytes(readAll(path)), sampleSnapshot(4));
}

void PullRequestDiskCacheTest::failedWriteLeavesTheOldFile() {
    const QString path = m_dir.filePath(QStringLiteral("failing/pull-requests.json"));
    const PullRequestDiskCache cache(QUrl::fromLocalFile(path));
    // Differs from the later snapshot in both count and generation, so the old and new content
    // cannot be confused.
    const CachedPullRequestSnapshot old = sampleSnapshot(2, 1);
    cache.save(old);
    const QByteArray oldBytes = readAll(path);

    {
        // 1024 bytes above the old size is far too little for 200 pull requests, so the write
        // breaks off partway. The block ends the limit before the later save.
        const FileSizeLimit limit(rlim_t(oldBytes.size() + 1024));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, cache.save(sampleSnapshot(200, 2)));
    }
    // Comparing bytes shows that the failed save did not touch the file, not even to write the
    // same snapshot again.
    QCOMPARE(readAll(path), oldBytes);
    QCOMPARE(CachedPullRequestSnapshot::fromJsonBytes(readAll(path)), old);

    // The cache still works once writing is possible again.
    cache.save(sampleSnapshot(200, 2));
    QCOMPARE(CachedPullRequestSnapshot::fromJsonBytes(readAll(path)), sampleSnapshot(200, 2));
}

void PullRequestDiskCacheTest::folderThatCannotBeCreatedThrows() {
    // A regular file stands where a folder is needed, so creating "sub" below it fails whatever
    // the user's permissions are.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const PullRequestDiskCache cache(
        QUrl::fromLocalFile(blocker + QStringLiteral("/sub/pull-requests.json")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, cache.save(sampleSnapshot(1)));
    // The failed save must not have replaced the file in its way with a folder.
    QVERIFY(QFileInfo(blocker).isFile());
}

// In each round a separate program saves one snapshot after another and is killed at a random
// moment; the file must then hold one whole snapshot. The program reports "saving N" before and
// "saved N microseconds" after each save, which tells the test which generations the file may
// contain.
void PullRequestDiskCacheTest::killedSaveNeverLeavesAHalfWrittenFile() {
    // A large snapshot makes a save take longer, which gives a kill more chance of landing inside
    // one.
    constexpr int pullRequestsPerSnapshot = 4000;
    constexpr int rounds = 30;
    const QString folder = m_dir.filePath(QStringLiteral("killed"));
    const QString path = folder + QStringLiteral("/pull-requests.json");
    PullRequestDiskCache(QUrl::fromLocalFile(path))
        .save(sampleSnapshot(pullRequestsPerSnapshot, 0));
    const qsizetype filesBefore = QDir(folder).entryList(QDir::Files).size();

    // The fixed seed gives the same sequence of random numbers in each run, though the delays also
    // depend on how long the saves take.
    QRandomGenerator random(20261219);
    // A first guess of 20 ms, replaced by the measured time as soon as a save is reported.
    qint64 typicalSaveMicroseconds = 20'000;
    int killedMidSave = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess writer;
        // Standard output carries the reports, so only the error output is passed on to the test's
        // own.
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(CACHE_WRITER_PATH),
                     {path, QString::number(pullRequestsPerSnapshot)});
        QVERIFY2(writer.waitForStarted(30'000), qPrintable(writer.errorString()));

        // Let it complete a few saves, then kill it at a random moment within a save's span.
        const int savesBeforeKill = random.bounded(1, 3);
        int saved = 0;
        int lastStarted = 0;
        int lastSaved = 0;
        QString lastLine;
        // Takes complete lines only; a line cut off by the kill stays unread. value() gives an
        // empty string for a missing word, so a short line cannot go out of range.
        auto readLines = [&] {
            while (writer.canReadLine()) {
                lastLine = QString::fromLatin1(writer.readLine()).trimmed();
                const QStringList parts = lastLine.split(QLatin1Char(' '));
                if (parts.value(0) == QLatin1String("saving"))
                    lastStarted = parts.value(1).toInt();
                if (parts.value(0) == QLatin1String("saved")) {
                    ++saved;
                    lastSaved = parts.value(1).toInt();
                    typicalSaveMicroseconds = parts.value(2).toLongLong();
                }
            }
        };
        // The lambda works on this round's local variables, so the connection has to be removed
        // before they go out of scope.
        connect(&writer, &QProcess::readyReadStandardOutput, this, readLines);
        QTRY_VERIFY_WITH_TIMEOUT(saved >= savesBeforeKill, 60'000);
        bool killed = false;
        // For 20000 microseconds the bound is 22, which gives a delay of 0 to 21 ms. The extra 2
        // keeps the range from being empty when a save takes less than a millisecond.
        const int killDelay = random.bounded(int(typicalSaveMicroseconds / 1000) + 2);
        // With the writer as its context, the timer cannot fire after the writer is gone.
        QTimer::singleShot(killDelay, &writer, [&] {
            // Reads what has already arrived, so that the last line tells whether a save was under
            // way at the moment of the kill.
            readLines();
            if (lastLine.startsWith(QLatin1String("saving")))
                ++killedMidSave;
            // On Unix this sends SIGKILL, which the writer cannot catch, so it gets no chance to
            // finish or tidy up.
            writer.kill();
            killed = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(killed, 60'000);
        // The event loop keeps running while this waits, so reports printed just before the kill
        // are still counted. That is why disconnecting comes afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(writer.state(), QProcess::NotRunning, 30'000);
        disconnect(&writer, nullptr, this, nullptr);
        // Shows that the writer really died from the kill and had not ended by itself before it.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QByteArray bytes = readAll(path);
        CachedPullRequestSnapshot left;
        try {
            left = CachedPullRequestSnapshot::fromJsonBytes(bytes);
        } catch (const DecodingError& error) {
            QFAIL(qPrintable(QStringLiteral("round %1: %2 (%3 bytes)")
                                 .arg(round)
                                 .arg(error.message())
                                 .arg(bytes.size())));
        }
        // "generation-12" without its first 11 characters is "12", which gives 12. A missing
        // account gives 0.
        const int generation =
            left.account.value_or(QString()).mid(QStringLiteral("generation-").size()).toInt();
        // The last finished save, or the one under way when its rename had already happened.
        QVERIFY2(generation == lastSaved || generation == lastStarted,
                 qPrintable(QStringLiteral("round %1: generation %2 after %3 saved, %4 started")
                                .arg(round)
                                .arg(generation)
                                .arg(lastSaved)
                                .arg(lastStarted)));
        // The count changes with the generation, so generation 9 has 4000 + 2 pull requests. The
        // formula has to match the one the writer program uses. Neighbouring generations differ in
        // length as well as content, so a mix of two would not compare equal.
        const int count = pullRequestsPerSnapshot + generation % 7;
        QVERIFY2(left == sampleSnapshot(count, generation),
                 qPrintable(
                     QStringLiteral("round %1: generation %2 differs").arg(round).arg(generation)));
    }
    // Reported but not checked: how many kills hit a save depends on the machine, and a save cut
    // off before its rename can leave its temporary file behind.
    qInfo("%d of %d kills landed while a save was under way; %lld temporary files left beside the "
          "cache",
          killedMidSave, rounds,
          static_cast<long long>(QDir(folder).entryList(QDir::Files).size() - filesBefore));
}

// The event loop of the core application drives the timer and the process signals used above. The
// moc include that follows is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(PullRequestDiskCacheTest)

#include "tst_pull_request_disk_cache.moc"
