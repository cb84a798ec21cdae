// Reading the settings at start-up: defaults, repairs and the conversions of older keys, and
// exactly what the initializer writes back.

#include "ModelFixture.h"

#include <QSignalSpy>
#include <QTest>

using Stored = QVariantHash;
using Written = QVariantHash; // key -> last value written; an invalid value marks a removal

// Stored and Written both name QVariantHash, so this one declaration serves the "stored" and the
// "written" column. A second one for Written would specialise the same template twice and not
// compile.
Q_DECLARE_METATYPE(Stored)

namespace {

// Kept in alphabetical order, like the other expected lists here, because comparing two
// QStringLists is sensitive to order.
const QStringList allChecks{"Fail", "None", "Pass", "Pending"};
const QStringList allMergeabilities{"Conflicting", "Mergeable", "Unknown"};

/// What a first start writes: the checks conversion and the mergeability default.
Written firstStartWrites() {
    // Status, review states, polling interval and reviewer are not in this set: on a first start
    // their defaults are used without being stored.
    return {{"filters.checks", allChecks},
            {"filters.schemaVersion", qint64(2)},
            {"filters.mergeability", allMergeabilities}};
}

// Takes its base by value, so the caller's hash stays as it was. insert() replaces a key that is
// already there, so a row can change "filters.checks" as well as add "filters.status".
Written with(Written writes, const Written& more) {
    for (auto it = more.begin(); it != more.end(); ++it)
        writes.insert(it.key(), it.value());
    return writes;
}

// The counterpart of with(), for rows where a stored value makes one of the usual writes
// unnecessary. A key that is not in the hash is ignored.
Written without(Written writes, const QStringList& keys) {
    for (const QString& key : keys)
        writes.remove(key);
    return writes;
}

// Folds the recorded writes into one value per key, a later write replacing an earlier one. Order
// and repeated writes are lost by this, which is why everyConversionWritesInTheOrderOfReading
// compares the raw list instead.
Written lastWrites(const FakeUserDefaults& defaults) {
    Written result;
    for (const FakeUserDefaults::Write& write : defaults.writes())
        result.insert(write.key, write.value);
    return result;
}

} // namespace

class MenuModelSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is one start: what is stored beforehand, the six values the model then shows, and
    // the exact set of keys it writes. Values must be streamed in the order of the columns. The
    // plain "Myself" and "Any" literals arrive as QString, since Qt Test converts a const char*
    // for a QString column.
    void readsAndConvertsSettings_data() {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QStringList>("reviews");
        QTest::addColumn<QStringList>("mergeabilities");
        QTest::addColumn<qint64>("polling");
        QTest::addColumn<QString>("reviewer");
        QTest::addColumn<Written>("written");

        const QStringList open{"Open"};
        QTest::newRow("first start")
            << Stored{} << open << allChecks << QStringList{} << allMergeabilities << qint64(300)
            << "Myself" << firstStartWrites();

        // Dropping the unknown text leaves nothing, so the default Open takes over and is written
        // back. Compare the empty array below, which held nothing to drop and is respected.
        QTest::newRow("status: only an unknown text")
            << Stored{{"filters.status", QStringList{"Closed"}}} << open << allChecks
            << QStringList{} << allMergeabilities << qint64(300) << "Myself"
            << with(firstStartWrites(), {{"filters.status", open}});
        // Open survives although its neighbour is dropped. The shortened list is written, so the
        // next start finds nothing to repair.
        QTest::newRow("status: Open and an unknown text")
            << Stored{{"filters.status", QStringList{"Open", "Bogus"}}} << open << allChecks
            << QStringList{} << allMergeabilities << qint64(300) << "Myself"
            << with(firstStartWrites(), {{"filters.status", open}});
        // An empty list is a choice, not a missing value: the default does not replace it and
        // "filters.status" is not written.
        QTest::newRow("status: empty array stays empty")
            << Stored{{"filters.status", QStringList{}}} << QStringList{} << allChecks
            << QStringList{} << allMergeabilities << qint64(300) << "Myself" << firstStartWrites();
        // A different order or a repeated text is no reason to write. The three stored entries
        // read as the two statuses Draft and Open, and the stored list is left as it is.
        QTest::newRow("status: known texts in any order and twice")
            << Stored{{"filters.status", QStringList{"Open", "Draft", "Open"}}}
            << QStringList{"Draft", "Open"} << allChecks << QStringList{} << allMergeabilities
            << qint64(300) << "Myself" << firstStartWrites();
        // A single string where a list belongs gives the default, but unlike an unknown text
        // inside a list it is not overwritten in the store.
        QTest::newRow("status: a text of the wrong kind reads as absent")
            << Stored{{"filters.status", QString("Draft")}} << open << allChecks << QStringList{}
            << allMergeabilities << qint64(300) << "Myself" << firstStartWrites();

        // With no stored version the list counts as an older one, so Pass alone gains None. The
        // converted list takes the place of the default one among the writes, and the version
        // becomes 2.
        QTest::newRow("checks: Pass alone before version 2")
            << Stored{{"filters.checks", QStringList{"Pass"}}} << open
            << QStringList{"None", "Pass"} << QStringList{} << allMergeabilities << qint64(300)
            << "Myself"
            << with(firstStartWrites(), {{"filters.checks", QStringList{"None", "Pass"}}});
        // Version 1 is still below 2, so the conversion runs. Fail alone gains Pending, where Pass
        // alone gains None.
        QTest::newRow("checks: Fail alone at version 1")
            << Stored{{"filters.checks", QStringList{"Fail"}}, {"filters.schemaVersion", qint64(1)}}
            << open << QStringList{"Fail", "Pending"} << QStringList{} << allMergeabilities
            << qint64(300) << "Myself"
            << with(firstStartWrites(), {{"filters.checks", QStringList{"Fail", "Pending"}}});
        QTest::newRow("checks: negative version converts too")
            << Stored{{"filters.checks", QStringList{"Pass"}},
                      {"filters.schemaVersion", qint64(-4)}}
            << open << QStringList{"None", "Pass"} << QStringList{} << allMergeabilities
            << qint64(300) << "Myself"
            << with(firstStartWrites(), {{"filters.checks", QStringList{"None", "Pass"}}});
        // The same list as two rows earlier, but version 2 marks it as converted, so Pass alone is
        // now taken literally. Neither the checks nor the version is written, which leaves the
        // mergeability default as the single write.
        QTest::newRow("checks: Pass alone at version 2 stays")
            << Stored{{"filters.checks", QStringList{"Pass"}}, {"filters.schemaVersion", qint64(2)}}
            << open << QStringList{"Pass"} << QStringList{} << allMergeabilities << qint64(300)
            << "Myself" << without(firstStartWrites(), {"filters.checks", "filters.schemaVersion"});

        // Having all three former values selected meant no restriction, so Commented is added to
        // keep it that way and the result is stored.
        QTest::newRow("reviews: the three former values become all four")
            << Stored{{"filters.reviewStates",
                       QStringList{"None", "Approved", "Changes Requested"}}}
            << open << allChecks
            << QStringList{"Approved", "Changes Requested", "Commented", "None"}
            << allMergeabilities << qint64(300) << "Myself"
            << with(firstStartWrites(),
                    {{"filters.reviewStates",
                      QStringList{"Approved", "Changes Requested", "Commented", "None"}}});
        // Two of the three former values are a real selection. Adding Commented here would widen
        // the filter, so the list is neither changed nor written.
        QTest::newRow("reviews: Approved and None stay")
            << Stored{{"filters.reviewStates", QStringList{"Approved", "None"}}} << open
            << allChecks << QStringList{"Approved", "None"} << allMergeabilities << qint64(300)
            << "Myself" << firstStartWrites();
        // review:required adds no state of its own next to review:approved, so just Approved
        // results. The invalid QVariant in the expected writes stands for the removal of the older
        // key.
        QTest::newRow("reviews: older query with approved and required")
            << Stored{{"filters.reviewQuery", QStringList{"review:approved", "review:required"}}}
            << open << allChecks << QStringList{"Approved"} << allMergeabilities << qint64(300)
            << "Myself"
            << with(firstStartWrites(), {{"filters.reviewStates", QStringList{"Approved"}},
                                         {"filters.reviewQuery", QVariant()}});
        // All four tokens together become an empty list, which is itself stored. Without that
        // write the choice would be lost, since the older key is removed in the same start.
        QTest::newRow("reviews: older query with every token means no filtering")
            << Stored{{"filters.reviewQuery",
                       QStringList{"review:none", "review:approved", "review:changes_requested",
                                   "review:required"}}}
            << open << allChecks << QStringList{} << allMergeabilities << qint64(300) << "Myself"
            << with(firstStartWrites(),
                    {{"filters.reviewStates", QStringList{}}, {"filters.reviewQuery", QVariant()}});
        // The text "other" matches no token and is skipped without spoiling the two that do. The
        // result comes out in sorted order, not in the order of the tokens.
        QTest::newRow("reviews: older query mapped token by token")
            << Stored{{"filters.reviewQuery",
                       QStringList{"review:changes_requested", "review:none", "other"}}}
            << open << allChecks << QStringList{"Changes Requested", "None"} << allMergeabilities
            << qint64(300) << "Myself"
            << with(firstStartWrites(),
                    {{"filters.reviewStates", QStringList{"Changes Requested", "None"}},
                     {"filters.reviewQuery", QVariant()}});
        // When the current key is present the older one is not consulted, and it is not removed
        // either: the writes are those of a plain first start.
        QTest::newRow("reviews: current key wins over the older one")
            << Stored{{"filters.reviewStates", QStringList{"Commented"}},
                      {"filters.reviewQuery", QStringList{"review:approved"}}}
            << open << allChecks << QStringList{"Commented"} << allMergeabilities << qint64(300)
            << "Myself" << firstStartWrites();

        // False turns into Conflicting and true, in the next row, into Mergeable. Unknown joins
        // both, so pull requests whose mergeability is not settled stay in the result.
        QTest::newRow("mergeability: older Boolean false")
            << Stored{{"filters.mergeable", false}} << open << allChecks << QStringList{}
            << QStringList{"Conflicting", "Unknown"} << qint64(300) << "Myself"
            << with(firstStartWrites(),
                    {{"filters.mergeability", QStringList{"Conflicting", "Unknown"}}});
        // The two older keys disagree on purpose. The conflicts key alone would give Conflicting
        // and Unknown, so a result with Mergeable shows that the Boolean is looked at first.
        QTest::newRow("mergeability: older Boolean true wins over the conflicts key")
            << Stored{{"filters.mergeable", true},
                      {"filters.mergeConflicts", QStringList{"Conflicting"}}}
            << open << allChecks << QStringList{} << QStringList{"Mergeable", "Unknown"}
            << qint64(300) << "Myself"
            << with(firstStartWrites(),
                    {{"filters.mergeability", QStringList{"Mergeable", "Unknown"}}});
        // None in this older key means no conflicts, hence Mergeable. It is not the None of the
        // checks or of the review states.
        QTest::newRow("mergeability: older conflicts None")
            << Stored{{"filters.mergeConflicts", QStringList{"None"}}} << open << allChecks
            << QStringList{} << QStringList{"Mergeable", "Unknown"} << qint64(300) << "Myself"
            << with(firstStartWrites(),
                    {{"filters.mergeability", QStringList{"Mergeable", "Unknown"}}});
        QTest::newRow("mergeability: older conflicts Conflicting")
            << Stored{{"filters.mergeConflicts", QStringList{"Conflicting"}}} << open << allChecks
            << QStringList{} << QStringList{"Conflicting", "Unknown"} << qint64(300) << "Myself"
            << with(firstStartWrites(),
                    {{"filters.mergeability", QStringList{"Conflicting", "Unknown"}}});
        // Both older values together cover everything, so the conversion ends at the same three
        // values as the default and the expected writes need no change.
        QTest::newRow("mergeability: older conflicts with both")
            << Stored{{"filters.mergeConflicts", QStringList{"Conflicting", "None"}}} << open
            << allChecks << QStringList{} << allMergeabilities << qint64(300) << "Myself"
            << firstStartWrites();
        // The unknown text is left out of what the model shows, yet the stored list is not
        // rewritten, unlike the status list with an unknown text. The older Boolean true has no
        // say once the current key exists.
        QTest::newRow("mergeability: current key read, not written")
            << Stored{{"filters.mergeability", QStringList{"Unknown", "Nope"}},
                      {"filters.mergeable", true}}
            << open << allChecks << QStringList{} << QStringList{"Unknown"} << qint64(300)
            << "Myself" << without(firstStartWrites(), {"filters.mergeability"});

        // 120 is not among the intervals the model accepts, so it falls back to 300. The stored
        // 120 stays, as no write to "polling.interval" is expected.
        QTest::newRow("polling: 120 reads as 300")
            << Stored{{"polling.interval", qint64(120)}} << open << allChecks << QStringList{}
            << allMergeabilities << qint64(300) << "Myself" << firstStartWrites();
        QTest::newRow("polling: 1800")
            << Stored{{"polling.interval", qint64(1800)}} << open << allChecks << QStringList{}
            << allMergeabilities << qint64(1800) << "Myself" << firstStartWrites();

        // The former name All is replaced by Any in the store too. The unknown name two rows below
        // falls back to Myself without a write.
        QTest::newRow("reviewer: older All")
            << Stored{{"filters.reviewers", QString("All")}} << open << allChecks << QStringList{}
            << allMergeabilities << qint64(300) << "Any"
            << with(firstStartWrites(), {{"filters.reviewers", QString("Any")}});
        QTest::newRow("reviewer: Any")
            << Stored{{"filters.reviewers", QString("Any")}} << open << allChecks << QStringList{}
            << allMergeabilities << qint64(300) << "Any" << firstStartWrites();
        QTest::newRow("reviewer: unknown text stays stored")
            << Stored{{"filters.reviewers", QString("Everyone")}} << open << allChecks
            << QStringList{} << allMergeabilities << qint64(300) << "Myself" << firstStartWrites();
    }
    void readsAndConvertsSettings() {
        QFETCH(Stored, stored);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, reviews);
        QFETCH(QStringList, mergeabilities);
        QFETCH(qint64, polling);
        QFETCH(QString, reviewer);
        QFETCH(Written, written);

        ModelFixture fixture;
        // The store has to be filled before makeModel(), because the settings are read while the
        // model is being built.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            fixture.defaults->setStoredValue(it.key(), it.value());
        const auto model = fixture.makeModel();

        QCOMPARE(raw(model->statuses()), statuses);
        QCOMPARE(raw(model->checks()), checks);
        QCOMPARE(raw(model->reviewFilters()), reviews);
        QCOMPARE(raw(model->mergeabilities()), mergeabilities);
        QCOMPARE(rawValue(model->pollingInterval()), polling);
        QCOMPARE(rawValue(model->reviewerFilter()), reviewer);
        // Equality of the whole hash makes a superfluous write fail just as a missing one does.
        // The values put in by the loop above are not part of it.
        QCOMPARE(lastWrites(*fixture.defaults), written);
        // Older keys that are only read stay stored.
        for (const QString& key :
             {QStringLiteral("filters.mergeable"), QStringLiteral("filters.mergeConflicts")}) {
            // "filters.reviewQuery" is not in this list because its conversion removes it. Rows
            // that did not store the key have nothing to compare.
            if (stored.contains(key))
                QCOMPARE(fixture.defaults->storedValue(key), stored.value(key));
        }
        QCOMPARE(model->settingsError(), std::nullopt);
        QCOMPARE(model->refreshError(), std::nullopt);
    }

    // Puts one outdated value behind each converting setting, so that a single start runs all
    // conversions and their relative order becomes visible.
    void everyConversionWritesInTheOrderOfReading() {
        ModelFixture fixture;
        fixture.defaults->setStoredValue("filters.status", QStringList{"Closed"});
        fixture.defaults->setStoredValue("filters.checks", QStringList{"Pass"});
        fixture.defaults->setStoredValue("filters.reviewQuery",
                                         QStringList{"review:approved", "review:required"});
        fixture.defaults->setStoredValue("filters.mergeable", false);
        fixture.defaults->setStoredValue("filters.reviewers", QString("All"));
        const auto model = fixture.makeModel();

        using Write = FakeUserDefaults::Write;
        // The converted checks come before the version. The other way round, a start cut off
        // between the two would leave Pass alone marked as version 2, and later starts would no
        // longer convert it. For the same reason the new review states are stored before the older
        // query is removed.
        const QList<Write> expected{
            {"filters.status", QStringList{"Open"}},
            {"filters.checks", QStringList{"None", "Pass"}},
            {"filters.schemaVersion", qint64(2)},
            {"filters.reviewStates", QStringList{"Approved"}},
            {"filters.reviewQuery", QVariant()},
            {"filters.mergeability", QStringList{"Conflicting", "Unknown"}},
            {"filters.reviewers", QString("Any")},
        };
        // Compares the raw list, so a changed order or a second write of the same key fails here.
        QCOMPARE(fixture.defaults->writes(), expected);
    }

    void firstStartStateIsEmpty() {
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        QCOMPARE(model->state(), PullRequestMenuModel::State::idle());
        QVERIFY(model->rows().isEmpty());
        QVERIFY(model->selectedRepositories().isEmpty());
        QCOMPARE(model->projectDirectory(), QString());
        QVERIFY(!model->unblockedNotificationsEnabled());
        QVERIFY(!model->newPullRequestNotificationsEnabled());
        QVERIFY(!model->isRefreshing());
        QCOMPARE(model->lastRefreshed(), std::nullopt);
        // The set-up and polling tasks exist; nothing else was started.
        QVERIFY(model->notificationSetupTask());
        QVERIFY(model->pollingTask());
        QVERIFY(!model->refreshTask());
        QVERIFY(!model->notificationDeliveryTask());
        // Building the model sends no authentication request by itself. The polling task exists
        // already, but nothing in this test waits for it to run.
        QCOMPARE(fixture.provider->calls(FakePullRequestProvider::Operation::authentication), 0);
    }

    void plainValuesAreTakenAsStored() {
        ModelFixture fixture;
        // The spaces and the line break are there to show that the path is not trimmed, neither
        // when read nor in the store.
        fixture.defaults->setStoredValue("editor.projectDirectory", QString("  ~/src/projects \n"));
        // Names that GitHub would not give a repository are left out, not repaired.
        fixture.defaults->setStoredValue(
            "filters.repositories",
            QStringList{"b/x", "a/y", "not even a name", "octo/..", "a/y is:closed", "../a"});
        fixture.defaults->setStoredValue("notifications.unblocked", true);
        fixture.defaults->setStoredValue("notifications.newPullRequests", true);
        fixture.loginItem->setStatus(LoginItem::Status::enabled);
        const auto model = fixture.makeModel();

        QCOMPARE(model->projectDirectory(), QString("  ~/src/projects \n"));
        // Two of the six texts survive. The others lack a slash, contain a space or use ".." as
        // one half. Sorting both sides keeps the comparison independent of the order the model
        // returns.
        QCOMPARE(sorted(model->selectedRepositories()), (QStringList{"a/y", "b/x"}));
        QVERIFY(model->unblockedNotificationsEnabled());
        QVERIFY(model->newPullRequestNotificationsEnabled());
        QVERIFY(model->launchAtLoginEnabled());
        QVERIFY(!fixture.defaults->writtenKeys().contains("editor.projectDirectory"));
        // The rejected names therefore remain in the store: filtering happens on reading and is
        // not written back.
        QVERIFY(!fixture.defaults->writtenKeys().contains("filters.repositories"));
    }

    void loginItemStatusesOtherThanEnabledReadAsOff_data() {
        QTest::addColumn<int>("status");
        // The status travels as int, which Qt Test knows already, and is cast back in the test, so
        // the enum needs no registration here.
        QTest::newRow("not registered") << int(LoginItem::Status::notRegistered);
        QTest::newRow("requires approval") << int(LoginItem::Status::requiresApproval);
        QTest::newRow("not found") << int(LoginItem::Status::notFound);
    }
    void loginItemStatusesOtherThanEnabledReadAsOff() {
        QFETCH(int, status);
        ModelFixture fixture;
        fixture.loginItem->setStatus(LoginItem::Status(status));
        QVERIFY(!fixture.makeModel()->launchAtLoginEnabled());
    }

    // Storing and signalling are separate: each assignment is written, but the signal is sent just
    // when the value differs.
    void projectDirectoryIsWrittenOnEveryAssignment() {
        ModelFixture fixture;
        fixture.defaults->setStoredValue("editor.projectDirectory", QString("/src"));
        const auto model = fixture.makeModel();
        QSignalSpy changed(model.get(), &PullRequestMenuModel::projectDirectoryChanged);
        // Drops the writes of the start-up, so the counts below belong to the setter alone.
        fixture.defaults->clearWrites();

        model->setProjectDirectory("/src");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(fixture.defaults->writtenKeys(), QStringList{"editor.projectDirectory"});

        model->setProjectDirectory(" /other ");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(fixture.defaults->storedValue("editor.projectDirectory"),
                 QVariant(QString(" /other ")));
        // writtenKeys() has one entry per write, not per distinct key, so the two assignments of
        // the same key count as two.
        QCOMPARE(fixture.defaults->writtenKeys().size(), 2);
    }

    // The two setters differ for an unchanged value: the reviewer setter does nothing at all,
    // while the polling setter stores the value without sending its signal.
    void reviewerAndPollingChangesAreStored() {
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        QSignalSpy reviewerChanged(model.get(), &PullRequestMenuModel::reviewerFilterChanged);
        QSignalSpy pollingChanged(model.get(), &PullRequestMenuModel::pollingIntervalChanged);
        fixture.defaults->clearWrites();

        model->setReviewerFilter(ReviewerFilter::myself);
        QCOMPARE(reviewerChanged.count(), 0);
        QVERIFY(fixture.defaults->writes().isEmpty());

        model->setReviewerFilter(ReviewerFilter::any);
        QCOMPARE(reviewerChanged.count(), 1);
        QCOMPARE(fixture.defaults->storedValue("filters.reviewers"), QVariant(QString("Any")));

        model->setPollingInterval(PollingInterval::fiveMinutes);
        QCOMPARE(pollingChanged.count(), 0);
        // A first start does not store the interval, so finding 300 here proves that the setter
        // wrote it although the value was already five minutes.
        QCOMPARE(fixture.defaults->storedValue("polling.interval"), QVariant(qint64(300)));
        model->setPollingInterval(PollingInterval::oneHour);
        QCOMPARE(pollingChanged.count(), 1);
        QCOMPARE(fixture.defaults->storedValue("polling.interval"), QVariant(qint64(3600)));
    }
};

// Supplies a QCoreApplication without any GUI. The include below it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(MenuModelSettingsTest)
#include "tst_menu_model_settings.moc"
