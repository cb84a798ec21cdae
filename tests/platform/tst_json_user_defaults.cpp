// The JSON settings store against real files: each kind survives a round trip through the
// file, reads are strict about kinds, and a damaged file never crashes and is replaced by the
// next write.

#include "platform/JsonUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

using Write = void (*)(UserDefaults&, const QString&);

struct Reads {
    std::optional<QStringList> stringArray;
    bool boolValue = false;
    qint64 integer = 0;
    std::optional<QString> string;
    std::optional<QDateTime> date;
    bool contains = false;
};

Reads readAll(const UserDefaults& defaults, const QString& key) {
    return Reads{defaults.stringArray(key), defaults.boolValue(key), defaults.integer(key),
                 defaults.string(key),      defaults.date(key),      defaults.contains(key)};
}

QByteArray fileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject fileObject(const QString& path) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fileContent(path), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

} // namespace

Q_DECLARE_METATYPE(Reads)

class TestJsonUserDefaults : public QObject {
    Q_OBJECT

private:
    QString freshPath() {
        m_dir = std::make_unique<QTemporaryDir>();
        // A folder that does not exist yet: the first write must create it.
        return m_dir->filePath(QStringLiteral("config/app/settings.json"));
    }

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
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

    void kindsRoundTripThroughTheFile_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QJsonValue>("json");

        QTest::newRow("true") << QVariant(true) << QJsonValue(true);
        QTest::newRow("false") << QVariant(false) << QJsonValue(false);
        QTest::newRow("zero") << QVariant(qint64(0)) << QJsonValue(0);
        QTest::newRow("negative") << QVariant(qint64(-60)) << QJsonValue(-60);
        QTest::newRow("beyond 32 bits") << QVariant(qint64(1) << 40) << QJsonValue(qint64(1) << 40);
        QTest::newRow("empty text") << QVariant(QString()) << QJsonValue(QString());
        QTest::newRow("text with blanks and unicode")
            << QVariant(QStringLiteral("  ~/Projekte/ünï  "))
            << QJsonValue(QStringLiteral("  ~/Projekte/ünï  "));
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

    void readsAreStrictAboutKinds_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<Reads>("expected");

        const QDateTime date = utc("2026-05-01T12:00:00.250Z");
        QTest::newRow("true") << QByteArray("true")
                              << Reads{std::nullopt, true, 0, std::nullopt, std::nullopt, true};
        QTest::newRow("false") << QByteArray("false")
                               << Reads{std::nullopt, false, 0, std::nullopt, std::nullopt, true};
        QTest::newRow("integer") << QByteArray("42") << Reads{std::nullopt, false,        42,
                                                              std::nullopt, std::nullopt, true};
        QTest::newRow("integral double")
            << QByteArray("300.0")
            << Reads{std::nullopt, false, 300, std::nullopt, std::nullopt, true};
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
        QTest::newRow("array with a number") << QByteArray("[\"Open\", 1]") << Reads{};
        QTest::newRow("array of arrays") << QByteArray("[[\"Open\"]]") << Reads{};
        QTest::newRow("date") << QByteArray("{\"date\": \"2026-05-01T12:00:00.250Z\"}")
                              << Reads{std::nullopt, false, 0, std::nullopt, date, true};
        QTest::newRow("date without milliseconds")
            << QByteArray("{\"date\": \"2026-05-01T12:00:00Z\"}")
            << Reads{std::nullopt, false, 0, std::nullopt, utc("2026-05-01T12:00:00Z"), true};
        QTest::newRow("date that is no date") << QByteArray("{\"date\": \"yesterday\"}") << Reads{};
        QTest::newRow("date as a number") << QByteArray("{\"date\": 1700000000}") << Reads{};
        QTest::newRow("date with another member")
            << QByteArray("{\"date\": \"2026-05-01T12:00:00Z\", \"x\": 1}") << Reads{};
        QTest::newRow("other object") << QByteArray("{\"value\": true}") << Reads{};
        QTest::newRow("null") << QByteArray("null") << Reads{};
    }

    void readsAreStrictAboutKinds() {
        QFETCH(QByteArray, stored);
        QFETCH(Reads, expected);
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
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

    void damagedFileReadsEmptyAndIsReplacedWhole_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("keptKeys");

        QTest::newRow("not JSON") << QByteArray("filters.status=Open\n") << QStringList{};
        QTest::newRow("cut short")
            << QByteArray("{\"flag\": true, \"filters.status\": [\"Op") << QStringList{};
        QTest::newRow("trailing garbage") << QByteArray("{\"flag\": true} }") << QStringList{};
        QTest::newRow("array at the top") << QByteArray("[\"flag\", true]") << QStringList{};
        QTest::newRow("text at the top") << QByteArray("\"flag\"") << QStringList{};
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\x01", 5) << QStringList{};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("odd kinds are dropped, the rest kept")
            << QByteArray("{\"flag\": 2.5, \"kept\": \"yes\", \"list\": [true]}")
            << QStringList{QStringLiteral("kept")};
    }

    void damagedFileReadsEmptyAndIsReplacedWhole() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, keptKeys);
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        writeFile(path, content);

        JsonUserDefaults defaults(path);
        QCOMPARE(defaults.boolValue(QStringLiteral("flag")), false);
        QVERIFY(!defaults.contains(QStringLiteral("flag")));
        QVERIFY(!defaults.stringArray(QStringLiteral("filters.status")));

        defaults.setInteger(QStringLiteral("polling.interval"), 60);

        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(fileContent(path), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.isObject());
        QStringList expectedKeys = keptKeys;
        expectedKeys.append(QStringLiteral("polling.interval"));
        expectedKeys.sort();
        QCOMPARE(document.object().keys(), expectedKeys);
        QCOMPARE(document.object().value(QStringLiteral("polling.interval")), QJsonValue(60));
        QCOMPARE(defaults.integer(QStringLiteral("polling.interval")), 60);
    }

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
        defaults.remove(QStringLiteral("never.stored"));

        QVERIFY(!defaults.contains(QStringLiteral("filters.reviewQuery")));
        QCOMPARE(fileObject(path).keys(), (QStringList{QStringLiteral("filters.reviewQuery2"),
                                                       QStringLiteral("filters.reviewStates")}));
    }

    void twoStoresOnOneFileKeepEachOthersWrites() {
        const QString path = freshPath();
        JsonUserDefaults model(path);
        JsonUserDefaults visits(path);
        model.setString(QStringLiteral("editor.projectDirectory"), QStringLiteral("~/src"));
        visits.setDate(QStringLiteral("lastVisitedAt.x"), utc("2026-01-02T03:04:05.000Z"));
        model.setBool(QStringLiteral("appearance.darkMode"), true);

        QCOMPARE(visits.string(QStringLiteral("editor.projectDirectory")),
                 std::optional<QString>(QStringLiteral("~/src")));
        QCOMPARE(fileObject(path).keys(), (QStringList{QStringLiteral("appearance.darkMode"),
                                                       QStringLiteral("editor.projectDirectory"),
                                                       QStringLiteral("lastVisitedAt.x")}));
    }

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

QTEST_GUILESS_MAIN(TestJsonUserDefaults)
#include "tst_json_user_defaults.moc"
