/*
 * Checks that visits to pull requests survive on disk under the right key and are read back for
 * the right pull request only. The tests drive VisitStore over a JsonUserDefaults on a
 * settings.json in a temporary folder. Some go only through the store, others plant or look up raw
 * values in the same defaults object, which pins the exact key text and value kind.
 */
#include "brindlecot/services/VisitStore.h"

#include "platform/JsonUserDefaults.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Only repository, number and host vary between the tests, the first field stays "github". The
// default host gives number 7 of octo/widgets the storage key github|github.com|octo/widgets|7.
PullRequestID pullRequest(const QString& repository, qint64 number,
                          const QString& host = QStringLiteral("github.com")) {
    return PullRequestID{QStringLiteral("github"), host, repository, number};
}

} // namespace

class VisitStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void recordedVisitReadsBackFromDisk();
    void keysAreThePrefixAndTheStorageKey();
    void identitiesAreKeptApart_data();
    void identitiesAreKeptApart();
    void valueOfAnotherKindIsNoVisit();
    void recordingAgainKeepsTheLaterDate();

private:
    // Needs m_dir, so it may be called only once init() has run.
    QString settingsPath() const { return m_dir->filePath(QStringLiteral("settings.json")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void VisitStoreTest::init() {
    // Qt Test calls init() before each test function and each data row. Replacing the pointer
    // deletes the previous folder with its settings.json, so no visit leaks into the next run.
    m_dir = std::make_unique<QTemporaryDir>();
}

void VisitStoreTest::recordedVisitReadsBackFromDisk() {
    const PullRequestID id = pullRequest(QStringLiteral("octo/widgets"), 7);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // The store is a temporary that is gone at the end of this statement, so the check below
    // depends on the file and not on this object's memory.
    VisitStore(std::make_shared<JsonUserDefaults>(settingsPath()), QStringLiteral("lastVisitedAt."))
        .recordVisit(id);
    const QDateTime after = QDateTime::currentDateTimeUtc();

    // A fresh store on a fresh handle reads what the first one wrote to the file.
    const VisitStore reopened(std::make_shared<JsonUserDefaults>(settingsPath()),
                              QStringLiteral("lastVisitedAt."));
    const std::optional<QDateTime> visited = reopened.lastVisited(id);
    QVERIFY(visited);
    // The lower bound forgives one lost millisecond, the upper bound none. A date cut to whole
    // seconds would usually fall before it.
    QVERIFY2(*visited >= before.addMSecs(-1) && *visited <= after,
             qPrintable(visited->toString(Qt::ISODateWithMs)));
    // QDateTime compares instants whatever their time spec, so the range check above cannot notice
    // a local time. This one does.
    QCOMPARE(visited->timeSpec(), Qt::UTC);
    QVERIFY(!reopened.lastVisited(pullRequest(QStringLiteral("octo/widgets"), 8)));
}

void VisitStoreTest::keysAreThePrefixAndTheStorageKey() {
    const auto defaults = std::make_shared<JsonUserDefaults>(settingsPath());
    VisitStore store(defaults, QStringLiteral("lastVisitedAt."));
    store.recordVisit(pullRequest(QStringLiteral("octo/widgets"), 42));
    QVERIFY(defaults->date(QStringLiteral("lastVisitedAt.github|github.com|octo/widgets|42")));

    const QDateTime stored = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    defaults->setDate(QStringLiteral("lastVisitedAt.github|github.com|octo/gears|3"), stored);
    QCOMPARE(store.lastVisited(pullRequest(QStringLiteral("octo/gears"), 3)), stored);
    // The same stored date must stay invisible under another prefix, which shows that the prefix
    // takes part in reading too.
    QCOMPARE(VisitStore(defaults, QStringLiteral("other."))
                 .lastVisited(pullRequest(QStringLiteral("octo/gears"), 3)),
             std::nullopt);
}

void VisitStoreTest::identitiesAreKeptApart_data() {
    QTest::addColumn<PullRequestID>("other");
    QTest::newRow("same number, other repository") << pullRequest(QStringLiteral("octo/gears"), 7);
    QTest::newRow("same pull request, other host")
        << pullRequest(QStringLiteral("octo/widgets"), 7, QStringLiteral("ghe.example.com"));
    // The key ending in |7 is a prefix of the one ending in |70, so this row fails if keys are
    // compared only by their beginning.
    QTest::newRow("other number") << pullRequest(QStringLiteral("octo/widgets"), 70);
}

void VisitStoreTest::identitiesAreKeptApart() {
    QFETCH(PullRequestID, other);
    VisitStore store(std::make_shared<JsonUserDefaults>(settingsPath()),
                     QStringLiteral("lastVisitedAt."));
    store.recordVisit(pullRequest(QStringLiteral("octo/widgets"), 7));
    // Without this check the next one would also pass if nothing had been recorded at all.
    QVERIFY(store.lastVisited(pullRequest(QStringLiteral("octo/widgets"), 7)));
    QVERIFY(!store.lastVisited(other));
}

void VisitStoreTest::valueOfAnotherKindIsNoVisit() {
    const auto defaults = std::make_shared<JsonUserDefaults>(settingsPath());
    const QString key = QStringLiteral("lastVisitedAt.github|github.com|octo/widgets|7");
    // The text is a well-formed ISO date and the integer further down a plausible count of
    // seconds, so a lenient conversion would turn either into a visit.
    defaults->setString(key, QStringLiteral("2026-01-01T00:00:00Z"));
    const VisitStore store(defaults, QStringLiteral("lastVisitedAt."));
    QVERIFY(!store.lastVisited(pullRequest(QStringLiteral("octo/widgets"), 7)));
    defaults->setInteger(key, 1'700'000'000);
    QVERIFY(!store.lastVisited(pullRequest(QStringLiteral("octo/widgets"), 7)));
}

void VisitStoreTest::recordingAgainKeepsTheLaterDate() {
    const auto defaults = std::make_shared<JsonUserDefaults>(settingsPath());
    const QString key = QStringLiteral("lastVisitedAt.github|github.com|octo/widgets|7");
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addDays(-3);
    defaults->setDate(key, earlier);
    VisitStore store(defaults, QStringLiteral("lastVisitedAt."));
    store.recordVisit(pullRequest(QStringLiteral("octo/widgets"), 7));
    const std::optional<QDateTime> visited =
        store.lastVisited(pullRequest(QStringLiteral("octo/widgets"), 7));
    QVERIFY(visited);
    // The planted date is three days old, so the bound lies one day back: a fresh visit passes,
    // the old date left in place fails.
    QVERIFY(*visited > earlier.addDays(2));
}

QTEST_GUILESS_MAIN(VisitStoreTest)

#include "tst_visit_store.moc"
