// The JSON settings store against real files: each kind survives a round trip through the
// file, reads are strict about kinds, values of other kinds survive rewrites, and a damaged
// file is moved aside unchanged before anything is written.

#include "platform/JsonUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

using Write = void (*)(UserDefaults&, const QString&);

// The answer of each typed read for one key. A default-built Reads describes a key that holds
// nothing usable: empty optionals, false, 0 and contains false. The table of strict reads uses
// Reads{} in just that sense.
struct Reads {
    std::optional<QStringList> stringArray;
    bool boolValue = false;
    qint64 integer = 0;
    std::optional<QString> string;
    std::optional<QDateTime> date;
    bool contains = false;
};

// The braces fill the members by position, so a new member of Reads needs its call at the same
// place here and in the rows of readsAreStrictAboutKinds_data().
Reads readAll(const UserDefaults& defaults, const QString& key) {
    return Reads{defaults.stringArray(key), defaults.boolValue(key), defaults.integer(key),
                 defaults.string(key),      defaults.date(key),      defaults.contains(key)};
}

// A file that cannot be opened gives the same empty array as an empty file. Tests that care about
// the difference ask for the file's existence separately.
QByteArray fileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A missing, unparsable or non-object file gives an empty object, so comparing the result with a
// non-empty expectation also fails when nothing valid reached the disk.
QJsonObject fileObject(const QString& path) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fileContent(path), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

// Replaces the whole content and closes the file on return, so a store opened afterwards sees
// every byte. The folder must already exist. A failing check returns from this helper only: QTest
// records the failure, but the calling test runs on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

/// The damaged copies in `folder`, by name.
QStringList damagedCopies(const QDir& folder) {
    QStringList names =
        folder.entryList({QStringLiteral("settings.json.damaged-*")}, QDir::Files | QDir::Hidden);
    // A fixed order lets two listings of the same copies be compared as lists.
    names.sort();
    return names;
}

// Takes ISO text with or without a fraction of a second. The text has to name its zone, as the
// trailing Z does here, or it would be read as local time before the conversion.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

} // namespace

// Registers Reads with the meta-type system, which QTest columns and QFETCH go through. The macro
// has to stand at global scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Reads)

class TestJsonUserDefaults : public QObject {
    Q_OBJECT

private:
    // Each call replaces the temporary folder and so deletes the previous one with its files. Call
    // it once per test or table row, and do not keep a path across calls.
    QString freshPath() {
        m_dir = std::make_unique<QTemporaryDir>();
        // A folder that does not exist yet: the first write must create it.
        return m_dir->filePath(QStringLiteral("config/app/settings.json"));
    }

    // QTemporaryDir removes its folder when destroyed, so this member keeps the files alive until
    // the next freshPath() or the end of the test object.
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    // Neither the file nor its folder exists here, so a missing file has to read like one without
    // keys. The optional reads report absence themselves; for Booleans and integers only
    // contains() tells absence from a stored false or 0.
    void absentKeysReadAsDefaults() {
        const QString path = freshPath();
        const JsonUserDefaults defaults(path);
        const Reads reads = readAll(defaults, QStringLiteral("filters.status"));
        QVERIFY(!reads.stringArray);
        QCOMPARE(reads.boolValue, false);
        QCOMPARE(reads.integer, 0);
        QVERIFY(!reads.string);
        QVERIFY(!reads.date);
        QCOMPARE(reads.contains, false);
        QVERIFY2(!QFile::exists(path), "reading must not create the file");
    }

    // The type inside the QVariant selects the setter and the getter in the test. Integers must
    // therefore be wrapped as qint64: a plain int has another type id and would end in the default
    // branch.
    void kindsRoundTripThroughTheFile_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QJsonValue>("json");

        QTest::newRow("true") << QVariant(true) << QJsonValue(true);
        QTest::newRow("false") << QVariant(false) << QJsonValue(false);
        QTest::newRow("zero") << QVariant(qint64(0)) << QJsonValue(0);
        QTest::newRow("negative") << QVariant(qint64(-60)) << QJsonValue(-60);
        // 2^40 is 1099511627776: too large for 32 bits, yet below 2^53, so it stays exact even
        // where a JSON number is held as a double.
        QTest::newRow("beyond 32 bits") << QVariant(qint64(1) << 40) << QJsonValue(qint64(1) << 40);
        QTest::newRow("empty text") << QVariant(QString()) << QJsonValue(QString());
        QTest::newRow("text with blanks and unicode")
            << QVariant(QStringLiteral("  ~/Projekte/ünï  "))
            << QJsonValue(QStringLiteral("  ~/Projekte/ünï  "));
        // Stored as a bare string, while a date is stored as an object with a "date" member. That
        // wrapper is what keeps the two kinds apart when the text is the same.
        QTest::newRow("text that looks like a date")
            << QVariant(QStringLiteral("2026-01-01T00:00:00Z"))
            << QJsonValue(QStringLiteral("2026-01-01T00:00:00Z"));
        QTest::newRow("empty array") << QVariant(QStringList()) << QJsonValue(QJsonArray());
        QTest::newRow("array keeps order and duplicates")
            << QVariant(QStringList{QStringLiteral("Pass"), QStringLiteral("Fail"),
                                    QStringLiteral("Pass")})
            << QJsonValue(QJsonArray{QStringLiteral("Pass"), QStringLiteral("Fail"),
                                     QStringLiteral("Pass")});
        QTest::newRow("date with milliseconds")
            << QVariant(utc("2026-05-01T12:00:00.250Z"))
            << QJsonValue(QJsonObject{
                   {QStringLiteral("date"), QStringLiteral("2026-05-01T12:00:00.250Z")}});
    }

    void kindsRoundTripThroughTheFile() {
        QFETCH(QVariant, value);
        QFETCH(QJsonValue, json);
        const QString path = freshPath();
        // Dots, bars and slashes are ordinary characters of a key. The key must become one flat
        // member name and not a path into nested objects.
        const QString key = QStringLiteral("lastVisitedAt.github|github.com|owner/repo|12");

        JsonUserDefaults writer(path);
        switch (value.typeId()) {
        case QMetaType::Bool:
            writer.setBool(key, value.toBool());
            break;
        case QMetaType::LongLong:
            writer.setInteger(key, value.toLongLong());
            break;
        case QMetaType::QString:
            writer.setString(key, value.toString());
            break;
        case QMetaType::QStringList:
            writer.setStringArray(key, value.toStringList());
            break;
        case QMetaType::QDateTime:
            writer.setDate(key, value.toDateTime());
            break;
        default:
            QFAIL("unexpected kind in the table");
        }

        // On disk at once, while the writer still lives, in the documented form.
        const QJsonObject onDisk = fileObject(path);
        QCOMPARE(onDisk.keys(), QStringList{key});
        QCOMPARE(onDisk.value(key), json);

        // A store that never saw the write reads it from the file alone: rewrite the file
        // byte for byte under a new name, so nothing cached in this process can answer.
        const QString copyPath = QFileInfo(path).absolutePath() + QStringLiteral("/copy.json");
        // The folder exists by now because the writer's first write created it; writeFile() could
        // not do that.
        writeFile(copyPath, fileContent(path));
        const JsonUserDefaults reader(copyPath);
        QVERIFY(reader.contains(key));
        switch (value.typeId()) {
        case QMetaType::Bool:
            QCOMPARE(reader.boolValue(key), value.toBool());
            break;
        case QMetaType::LongLong:
            QCOMPARE(reader.integer(key), value.toLongLong());
            break;
        case QMetaType::QString:
            QCOMPARE(reader.string(key), std::optional<QString>(value.toString()));
            break;
        case QMetaType::QStringList:
            QCOMPARE(reader.stringArray(key), std::optional<QStringList>(value.toStringList()));
            break;
        case QMetaType::QDateTime: {
            const std::optional<QDateTime> date = reader.date(key);
            QVERIFY(date);
            QCOMPARE(*date, value.toDateTime());
            // QDateTime compares moments, so the check above would also pass for the same moment
            // in another zone. The zone needs its own check.
            QCOMPARE(date->timeSpec(), Qt::UTC);
            break;
        }
        default:
            QFAIL("unexpected kind in the table");
        }
    }

    void datesAreStoredInUtcToTheMillisecond() {
        const QString path = freshPath();
        JsonUserDefaults defaults(path);
        // Berlin is two hours ahead of UTC in July, so 14:30:05.123 there has to be stored as
        // 12:30:05.123Z. The time zone must be known to the system the test runs on, or the date
        // would be invalid.
        const QDateTime inBerlin(QDate(2026, 7, 1), QTime(14, 30, 5, 123),
                                 QTimeZone("Europe/Berlin"));
        defaults.setDate(QStringLiteral("d"), inBerlin);
        QCOMPARE(fileObject(path)
                     .value(QStringLiteral("d"))
                     .toObject()
                     .value(QStringLiteral("date"))
                     .toString(),
                 QStringLiteral("2026-07-01T12:30:05.123Z"));
        QCOMPARE(defaults.date(QStringLiteral("d")), std::optional<QDateTime>(inBerlin.toUTC()));
    }

    // The stored column is raw JSON text that goes into the file as it stands, so rows can hold
    // values the setters would never write. Each row states the answer of all the reads, which
    // shows that a value answers to one kind and to no other.
    void readsAreStrictAboutKinds_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<Reads>("expected");

        const QDateTime date = utc("2026-05-01T12:00:00.250Z");
        QTest::newRow("true") << QByteArray("true")
                              << Reads{std::nullopt, true, 0, std::nullopt, std::nullopt, true};
        // boolValue() gives false for this row and for an absent key alike; contains is the only
        // member that differs from Reads{}.
        QTest::newRow("false") << QByteArray("false")
                               << Reads{std::nullopt, false, 0, std::nullopt, std::nullopt, true};
        QTest::newRow("integer") << QByteArray("42") << Reads{std::nullopt, false,        42,
                                                              std::nullopt, std::nullopt, true};
        // JSON has a single number type, so a number counts as an integer by its value and not by
        // its spelling: 300.0 reads as 300.
        QTest::newRow("integral double")
            << QByteArray("300.0")
            << Reads{std::nullopt, false, 300, std::nullopt, std::nullopt, true};
        // A fraction is not rounded or cut to 1. It belongs to no known kind, so even contains()
        // denies it.
        QTest::newRow("fraction") << QByteArray("1.5") << Reads{};
        QTest::newRow("integer 1 is no Boolean")
            << QByteArray("1") << Reads{std::nullopt, false, 1, std::nullopt, std::nullopt, true};
        QTest::newRow("text") << QByteArray("\"Myself\"")
                              << Reads{std::nullopt, false, 0, QStringLiteral("Myself"),
                                       std::nullopt, true};
        QTest::newRow("text true is no Boolean")
            << QByteArray("\"true\"")
            << Reads{std::nullopt, false, 0, QStringLiteral("true"), std::nullopt, true};
        QTest::newRow("text 300 is no integer")
            << QByteArray("\"300\"")
            << Reads{std::nullopt, false, 0, QStringLiteral("300"), std::nullopt, true};
        QTest::newRow("date text is no date")
            << QByteArray("\"2026-05-01T12:00:00.250Z\"")
            << Reads{std::nullopt, false, 0, QStringLiteral("2026-05-01T12:00:00.250Z"),
                     std::nullopt, true};
        QTest::newRow("array of texts")
            << QByteArray("[\"Open\", \"Merged\"]")
            << Reads{QStringList{QStringLiteral("Open"), QStringLiteral("Merged")},
                     false,
                     0,
                     std::nullopt,
                     std::nullopt,
                     true};
        QTest::newRow("empty array")
            << QByteArray("[]") << Reads{QStringList{}, false, 0, std::nullopt, std::nullopt, true};
        // One element that is not text disqualifies the whole array. Dropping just the 1 would
        // return a list that differs from the stored one.
        QTest::newRow("array with a number") << QByteArray("[\"Open\", 1]") << Reads{};
        QTest::newRow("array of arrays") << QByteArray("[[\"Open\"]]") << Reads{};
        QTest::newRow("date") << QByteArray("{\"date\": \"2026-05-01T12:00:00.250Z\"}")
                              << Reads{std::nullopt, false, 0, std::nullopt, date, true};
        // Milliseconds are optional when reading, although setDate() writes them.
        QTest::newRow("date without milliseconds")
            << QByteArray("{\"date\": \"2026-05-01T12:00:00Z\"}")
            << Reads{std::nullopt, false, 0, std::nullopt, utc("2026-05-01T12:00:00Z"), true};
        QTest::newRow("date that is no date") << QByteArray("{\"date\": \"yesterday\"}") << Reads{};
        QTest::newRow("date as a number") << QByteArray("{\"date\": 1700000000}") << Reads{};
        // A date is an object whose only member is "date". With a second member it is some other
        // object, even though the date text itself is valid.
        QTest::newRow("date with another member")
            << QByteArray("{\"date\": \"2026-05-01T12:00:00Z\", \"x\": 1}") << Reads{};
        QTest::newRow("other object") << QByteArray("{\"value\": true}") << Reads{};
        QTest::newRow("null") << QByteArray("null") << Reads{};
    }

    void readsAreStrictAboutKinds() {
        QFETCH(QByteArray, stored);
        QFETCH(Reads, expected);
        const QString path = freshPath();
        // The file is put there behind the store's back, so the folder that a first write would
        // create has to be made by hand.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The second member is a valid neighbour, read at the end to show that an unreadable value
        // affects only its own key.
        writeFile(path, "{\"key\": " + stored + ", \"other\": true}");

        const JsonUserDefaults defaults(path);
        const Reads reads = readAll(defaults, QStringLiteral("key"));
        QCOMPARE(reads.stringArray, expected.stringArray);
        QCOMPARE(reads.boolValue, expected.boolValue);
        QCOMPARE(reads.integer, expected.integer);
        QCOMPARE(reads.string, expected.string);
        QCOMPARE(reads.date, expected.date);
        QCOMPARE(reads.contains, expected.contains);
        // One odd entry spoils nothing else.
        QCOMPARE(defaults.boolValue(QStringLiteral("other")), true);
    }

    // Two sorts of damage: text that does not parse, and JSON whose top level is not an object.
    // Several rows contain the word flag or a complete entry, so that salvaging parts of the file
    // would show up in the reads of the test.
    void damagedFileIsMovedAsideUnchanged_data() {
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("trailing comma after a hand edit")
            << QByteArray("{\n    \"editor.projectDirectory\": \"~/src\",\n    "
                          "\"filters.repositories\": [\"octo/app\"],\n}\n");
        QTest::newRow("not JSON") << QByteArray("filters.status=Open\n");
        QTest::newRow("cut short") << QByteArray("{\"flag\": true, \"filters.status\": [\"Op");
        QTest::newRow("trailing garbage") << QByteArray("{\"flag\": true} }");
        QTest::newRow("array at the top") << QByteArray("[\"flag\", true]");
        QTest::newRow("text at the top") << QByteArray("\"flag\"");
        QTest::newRow("null at the top") << QByteArray("null");
        // The length is given because the first byte is zero: taken as a C string, the content
        // would end there and be empty, which is a different case with its own test. The five
        // bytes are 00, ff, fe, the brace and 01.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5);
    }

    void damagedFileIsMovedAsideUnchanged() {
        QFETCH(QByteArray, content);
        const QString path = freshPath();
        const QDir folder = QFileInfo(path).dir();
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        writeFile(path, content);

        JsonUserDefaults defaults(path);
        // Reading alone must be enough to move the file. No setter has run when the folder is
        // inspected below.
        QVERIFY(!defaults.contains(QStringLiteral("flag")));
        QVERIFY(!defaults.stringArray(QStringLiteral("filters.repositories")));
        // Moved before anything was written, with every byte as it was.
        const QStringList damaged = damagedCopies(folder);
        QCOMPARE(damaged.size(), 1);
        QCOMPARE(fileContent(folder.filePath(damaged.first())), content);
        // Moved and not copied: the original name stays free until the next write creates a new
        // file.
        QVERIFY(!QFileInfo::exists(path));
        // Named by the UTC time of the move, in a form that sorts by time.
        static const QRegularExpression form(
            QStringLiteral("^settings\\.json\\.damaged-(\\d{8}T\\d{6})Z$"));
        const QRegularExpressionMatch match = form.match(damaged.first());
        QVERIFY2(match.hasMatch(), qPrintable(damaged.first()));
        // The pattern carries no zone, so the digits are first taken as local time. Setting the
        // spec afterwards keeps the digits and only declares them UTC; toUTC() would shift them by
        // the local offset.
        QDateTime movedAt =
            QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd'T'HHmmss"));
        movedAt.setTimeSpec(Qt::UTC);
        QVERIFY(movedAt.isValid());
        // Ten minutes either way allows for a slow run and still catches a name built from local
        // time in a zone an hour or more away from UTC.
        QVERIFY(qAbs(movedAt.secsTo(QDateTime::currentDateTimeUtc())) < 600);

        defaults.setInteger(QStringLiteral("polling.interval"), 60);
        // The new file holds the written key alone: nothing is carried over from the damaged
        // content, not even entries that were readable.
        QCOMPARE(fileObject(path), (QJsonObject{{QStringLiteral("polling.interval"), 60}}));
        // The write adds no second copy and leaves the first one as it was.
        QCOMPARE(damagedCopies(folder), damaged);
        QCOMPARE(fileContent(folder.filePath(damaged.first())), content);
    }

    // Neither content is valid JSON, yet neither counts as damage, since there is nothing in it to
    // lose. This is the exception to the rule of the test above.
    void emptyFileHoldsNoKeysAndStays_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank lines") << QByteArray("\n  \n");
    }

    void emptyFileHoldsNoKeysAndStays() {
        QFETCH(QByteArray, content);
        const QString path = freshPath();
        const QDir folder = QFileInfo(path).dir();
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        writeFile(path, content);

        JsonUserDefaults defaults(path);
        defaults.setBool(QStringLiteral("flag"), true);
        QCOMPARE(fileObject(path), (QJsonObject{{QStringLiteral("flag"), true}}));
        // The blank file is simply replaced by the write, with no copy left beside it.
        QCOMPARE(damagedCopies(folder), QStringList());
    }

    void damagedCopiesAreNeverOverwritten() {
        const QString path = freshPath();
        const QDir folder = QFileInfo(path).dir();
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // Earlier copies under every name the next few minutes could give.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QHash<QString, QByteArray> earlier;
        // These are 303 names, from two seconds before now to five minutes after. Whichever of
        // those seconds the move falls into, its plain name is already taken.
        for (int second = -2; second <= 300; ++second) {
            const QString name =
                QStringLiteral("settings.json.damaged-") +
                now.addSecs(second).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            // Each file contains its own name, so a copy that was overwritten or swapped with
            // another shows up in the comparison below.
            earlier.insert(name, "earlier copy " + name.toUtf8());
            writeFile(folder.filePath(name), earlier.value(name));
        }
        writeFile(path, "{\"flag\": true,}");

        JsonUserDefaults defaults(path);
        defaults.setBool(QStringLiteral("flag"), false);

        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
            QCOMPARE(fileContent(folder.filePath(it.key())), it.value());
        QStringList added = damagedCopies(folder);
        // What remains are the names that did not exist before the store ran.
        added.removeIf([&earlier](const QString& name) { return earlier.contains(name); });
        QCOMPARE(added.size(), 1);
        // When the plain name is taken, a counter starting at 2 is appended, as in
        // settings.json.damaged-20260501T120000Z-2. Without its last two characters the name has
        // to be one of those taken above.
        QVERIFY2(earlier.contains(added.first().chopped(2)) && added.first().endsWith(u"-2"),
                 qPrintable(added.first()));
        QCOMPARE(fileContent(folder.filePath(added.first())), QByteArray("{\"flag\": true,}"));
    }

    // The store has already written a valid file when the damage appears. A setter must therefore
    // look at the file on disk again before replacing it, or the hand edit would be lost without a
    // copy.
    void fileDamagedWhileInUseIsKeptToo() {
        const QString path = freshPath();
        const QDir folder = QFileInfo(path).dir();
        JsonUserDefaults defaults(path);
        defaults.setString(QStringLiteral("editor.projectDirectory"), QStringLiteral("~/src"));

        // A hand edit in another program while the application runs.
        const QByteArray edited = "{\"editor.projectDirectory\": \"~/work\", \"extra\": 1,,}";
        writeFile(path, edited);
        defaults.setBool(QStringLiteral("appearance.darkMode"), true);

        const QStringList damaged = damagedCopies(folder);
        QCOMPARE(damaged.size(), 1);
        QCOMPARE(fileContent(folder.filePath(damaged.first())), edited);
        // Only the newly written key is checked. Whether the project directory from before the
        // edit is written back is left open by this test.
        QVERIFY(fileObject(path).value(QStringLiteral("appearance.darkMode")).toBool());
    }

    void unknownValuesSurviveRewrites() {
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        // Each entry except the last is of no kind the store knows. 1e300 has no fraction but lies
        // far outside the range of qint64, and the two date objects fail for the same reasons as
        // in the strict reads.
        const QByteArray stored = R"({
            "null": null,
            "fraction": 2.5,
            "huge": 1e300,
            "negative fraction": -0.125,
            "nested": [1, [2, {"a": null, "b": [true, "x"]}], {"c": {}}, []],
            "array with a number": ["Open", 1],
            "date that is no date": {"date": "yesterday"},
            "date with another member": {"date": "2026-05-01T12:00:00Z", "x": 1},
            "empty object": {},
            "later.version": {"schema": 7, "columns": ["title", "author"], "wide": false},
            "filters.status": ["Open"]
        })";
        writeFile(path, stored);
        const QJsonObject original = QJsonDocument::fromJson(stored).object();
        // Guards the literal above: a slip in it would parse to an empty object and leave the loop
        // below with nothing to check.
        QVERIFY(!original.isEmpty());

        {
            JsonUserDefaults defaults(path);
            // The unknown values are invisible to callers, yet they must still be in the file
            // after the two rewrites that follow.
            for (const QString& key : original.keys()) {
                if (key != QLatin1String("filters.status"))
                    QVERIFY2(!defaults.contains(key), qPrintable(key));
            }
            QCOMPARE(defaults.stringArray(QStringLiteral("filters.status")),
                     std::optional<QStringList>(QStringList{QStringLiteral("Open")}));
            defaults.setBool(QStringLiteral("appearance.darkMode"), true);
            defaults.remove(QStringLiteral("filters.status"));
        }
        QJsonObject expected = original;
        expected.remove(QStringLiteral("filters.status"));
        expected.insert(QStringLiteral("appearance.darkMode"), true);
        // Compares the whole object in depth. The order of members does not matter to QJsonObject,
        // so only lost, changed or added values fail here.
        QCOMPARE(fileObject(path), expected);

        // And through a second store, which only ever saw the rewritten file.
        JsonUserDefaults again(path);
        again.setInteger(QStringLiteral("polling.interval"), 1800);
        expected.insert(QStringLiteral("polling.interval"), 1800);
        QCOMPARE(fileObject(path), expected);
        // Values of unknown kinds are not damage: the file stays in place and no copy is made.
        QCOMPARE(damagedCopies(QFileInfo(path).dir()), QStringList());

        // A write of a known kind takes the key over.
        again.setString(QStringLiteral("fraction"), QStringLiteral("one half"));
        QCOMPARE(again.string(QStringLiteral("fraction")),
                 std::optional<QString>(QStringLiteral("one half")));
        QCOMPARE(fileObject(path).value(QStringLiteral("fraction")),
                 QJsonValue(QStringLiteral("one half")));
    }

    // A key has one value of one kind. After the text is set, the earlier true must not linger and
    // the Boolean read falls back to false.
    void overwritingChangesTheKind() {
        const QString path = freshPath();
        JsonUserDefaults defaults(path);
        const QString key = QStringLiteral("filters.reviewers");
        defaults.setBool(key, true);
        defaults.setString(key, QStringLiteral("Any"));
        QCOMPARE(defaults.boolValue(key), false);
        QCOMPARE(defaults.string(key), std::optional<QString>(QStringLiteral("Any")));
        QCOMPARE(fileObject(path).value(key), QJsonValue(QStringLiteral("Any")));
    }

    void removeTakesOutOneKey() {
        const QString path = freshPath();
        JsonUserDefaults defaults(path);
        defaults.setStringArray(QStringLiteral("filters.reviewQuery"),
                                {QStringLiteral("review:none")});
        defaults.setStringArray(QStringLiteral("filters.reviewStates"), {QStringLiteral("None")});
        // A key that merely starts like the removed one stays.
        defaults.setBool(QStringLiteral("filters.reviewQuery2"), true);

        defaults.remove(QStringLiteral("filters.reviewQuery"));
        // Removing a key that was never stored must pass quietly and leave the other entries
        // alone.
        defaults.remove(QStringLiteral("never.stored"));

        QVERIFY(!defaults.contains(QStringLiteral("filters.reviewQuery")));
        // QJsonObject lists its keys sorted, so reviewQuery2 comes before reviewStates whatever
        // the order of the writes.
        QCOMPARE(fileObject(path).keys(), (QStringList{QStringLiteral("filters.reviewQuery2"),
                                                       QStringLiteral("filters.reviewStates")}));
    }

    // Both stores are created before anything is written, and their writes alternate. If the
    // second write through model started from what model knew after its first, the date stored
    // through visits would vanish.
    void twoStoresOnOneFileKeepEachOthersWrites() {
        const QString path = freshPath();
        JsonUserDefaults model(path);
        JsonUserDefaults visits(path);
        model.setString(QStringLiteral("editor.projectDirectory"), QStringLiteral("~/src"));
        visits.setDate(QStringLiteral("lastVisitedAt.x"), utc("2026-01-02T03:04:05.000Z"));
        model.setBool(QStringLiteral("appearance.darkMode"), true);

        // Reads see the other store's writes as well, not only what was there when the store was
        // created.
        QCOMPARE(visits.string(QStringLiteral("editor.projectDirectory")),
                 std::optional<QString>(QStringLiteral("~/src")));
        QCOMPARE(fileObject(path).keys(), (QStringList{QStringLiteral("appearance.darkMode"),
                                                       QStringLiteral("editor.projectDirectory"),
                                                       QStringLiteral("lastVisitedAt.x")}));
    }

    // Takes the expected path from XDG_CONFIG_HOME, so the variable has to be set for the run. It
    // should point to a throwaway folder, since the test writes to the default file there.
    void defaultFileIsTheApplicationsOwn() {
        const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") +
                                 QStringLiteral("/app.brindlecot.Brindlecot/settings.json");
        QCOMPARE(JsonUserDefaults::defaultFilePath(), expected);
        JsonUserDefaults defaults;
        QCOMPARE(defaults.filePath(), expected);
        defaults.setBool(QStringLiteral("notifications.unblocked"), true);
        QCOMPARE(fileObject(expected).value(QStringLiteral("notifications.unblocked")),
                 QJsonValue(true));
    }
};

// Runs with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestJsonUserDefaults)
#include "tst_json_user_defaults.moc"
