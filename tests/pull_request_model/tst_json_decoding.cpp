/*
 * Checks how JSON text becomes typed values, dates, addresses and error paths, and how values are
 * written back as JSON. Most tests parse a small document with JsonReader::parse(), walk down
 * through members and elements, and compare either the value read or the path carried by the
 * DecodingError. Qt's own JSON classes serve as the second opinion: the same text goes through
 * QJsonDocument, and qtValue() rebuilds a QJsonValue from the reader so that the two can be
 * compared. Readers are also built straight from Qt values, which must give the same answers as
 * parsed text. Dates are tested both through the free functions and through the reader, from one
 * shared table.
 */
#include "pull_request_model/JsonDecoding.h"
#include "pull_request_model/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers the type with Qt's meta-type system, so that integers_data() can declare a column of
// it and integers() can fetch it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Parts that form no real date or time give an invalid QDateTime. In the date tables an invalid
// expectation means "must not parse", so a mistyped call here would turn an accepting row into a
// rejecting one.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

/// Runs `read` and returns the failing path, or no value when it did not fail.
template <typename Read> std::optional<QString> failingPath(Read read) {
    // Catches nothing but DecodingError; another exception leaves the helper and fails the test.
    try {
        read();
    } catch (const DecodingError& error) {
        // An error at the document's root has an empty path, so the result then holds an empty
        // string. That differs from no value, and malformedDocuments() depends on the difference.
        return error.path();
    }
    return std::nullopt;
}

/// The value as Qt holds it, built from the reader's typed reads alone (numbers only when
/// integral).
QJsonValue qtValue(const JsonReader& reader) {
    // Null and missing members both count as absent. This comes first because the typed reads
    // below throw for an absent value, which would then end up as the "(not read)" text.
    if (reader.isAbsent())
        return QJsonValue(QJsonValue::Null);
    // Turns "not of this type" into an empty optional, so that the probes below can be tried one
    // after another. The declared return type lets the same lambda give back either a value or
    // std::nullopt.
    const auto attempt = [](auto read) -> std::optional<QJsonValue> {
        try {
            return read();
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    };
    // The order of the probes does not change the result as long as a read accepts one JSON type
    // only, which typedReadsRejectOtherTypes() checks for the required reads.
    if (const auto text = attempt([&] { return QJsonValue(reader.toString()); }))
        return *text;
    if (const auto flag = attempt([&] { return QJsonValue(reader.toBool()); }))
        return *flag;
    // 4.0 and 1e2 are read here as 4 and 100, which compare equal to the doubles Qt holds. 1.5 is
    // refused by toInteger() and by the probes after it, so it ends as "(not read)".
    if (const auto integer = attempt([&] { return QJsonValue(reader.toInteger()); }))
        return *integer;
    // elements() throws when the value is no array, before anything is appended. The recursion
    // then converts each element in document order.
    if (const auto array = attempt([&] {
            QJsonArray values;
            for (const JsonReader& element : reader.elements())
                values.append(qtValue(element));
            return QJsonValue(values);
        }))
        return *array;
    // insert() replaces an earlier value of the same name, so with duplicate names the last one
    // stays, matching what member lookup gives in duplicateNamesKeepTheLast().
    if (const auto object = attempt([&] {
            QJsonObject values;
            reader.forEachMember([&](QByteArrayView name, const JsonReader& value) {
                values.insert(QString::fromUtf8(name), qtValue(value));
            });
            return QJsonValue(values);
        }))
        return *object;
    // A marker string instead of an exception: the comparison with Qt's value then fails and
    // prints this text, which shows which part could not be read.
    return QJsonValue(u"(not read)"_s);
}

// The reader is a temporary that is gone when the function returns, so the text handed back has to
// stand on its own without it.
QString fromScalar(const QJsonValue& value) {
    return JsonReader(value).toString();
}

} // namespace

// Qt Test finds the private slots by name and runs a slot once for each row that the slot of the
// same name plus "_data" adds; renaming one without the other leaves the test without its rows.
// The class has no fields, so no test depends on what another one left behind.
class TestJsonDecoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // readerReadsDatesAsParseDateDoes_data() uses this table too, so a row added here must hold
    // both for parseJsonDate() and for a date read from a document.
    void parseDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: must not parse
        QTest::newRow("UTC") << u"2026-01-02T03:04:05Z"_s << utc(2026, 1, 2, 3, 4, 5);
        QTest::newRow("lower-case separators")
            << u"2026-01-02t03:04:05z"_s << utc(2026, 1, 2, 3, 4, 5);
        // The offset is subtracted to reach UTC: 03:04:05 at +02:00 is 01:04:05.
        QTest::newRow("positive offset")
            << u"2026-01-02T03:04:05+02:00"_s << utc(2026, 1, 2, 1, 4, 5);
        // A negative offset is added, and the date moves with it: 23:30 plus 1:45 is 25:15, which
        // is 01:15 on January 2.
        QTest::newRow("negative offset across midnight")
            << u"2026-01-01T23:30:00-01:45"_s << utc(2026, 1, 2, 1, 15, 0);
        QTest::newRow("zero offset") << u"2026-01-02T03:04:05+00:00"_s << utc(2026, 1, 2, 3, 4, 5);
        QTest::newRow("milliseconds")
            << u"2026-01-02T03:04:05.123Z"_s << utc(2026, 1, 2, 3, 4, 5, 123);
        // Fraction digits count from the left: .5 is half a second, 500 ms, and not 5 ms.
        QTest::newRow("one fractional digit")
            << u"2026-01-02T03:04:05.5Z"_s << utc(2026, 1, 2, 3, 4, 5, 500);
        // Digits past the third are cut, not rounded, so .123999 gives 123 and not 124. The offset
        // applies as well: 03:04:05 at +01:00 is 02:04:05.
        QTest::newRow("microseconds truncated")
            << u"2026-01-02T03:04:05.123999+01:00"_s << utc(2026, 1, 2, 2, 4, 5, 123);
        QTest::newRow("leap day") << u"2024-02-29T00:00:00Z"_s << utc(2024, 2, 29, 0, 0, 0);
        // Year 0000 is the year before 0001, which Qt numbers -1.
        QTest::newRow("first time of year 0")
            << u"0000-01-01T00:00:00Z"_s << utc(-1, 1, 1, 0, 0, 0);
        QTest::newRow("last second of year 9999")
            << u"9999-12-31T23:59:59Z"_s << utc(9999, 12, 31, 23, 59, 59);
        // The year as written is in range, but the instant is not: 00:30 at +01:00 is 23:30 UTC on
        // the day before year 0000 begins. The range must therefore be checked after the offset is
        // applied.
        QTest::newRow("offset into year -1") << u"0000-01-01T00:30:00+01:00"_s << QDateTime();
        // The same at the upper end: 23:30 at -01:00 is 00:30 UTC on the first day of year 10000,
        // which no longer fits four digits.
        QTest::newRow("offset into year 10000") << u"9999-12-31T23:30:00-01:00"_s << QDateTime();
        // 2100 divides by 100 but not by 400, so it has no February 29, unlike 2024 in the
        // accepted row above.
        QTest::newRow("not a leap year") << u"2100-02-29T00:00:00Z"_s << QDateTime();
        QTest::newRow("no zone") << u"2026-01-02T03:04:05"_s << QDateTime();
        QTest::newRow("space separator") << u"2026-01-02 03:04:05Z"_s << QDateTime();
        QTest::newRow("date only") << u"2026-01-02"_s << QDateTime();
        QTest::newRow("no seconds") << u"2026-01-02T03:04Z"_s << QDateTime();
        QTest::newRow("compact offset") << u"2026-01-02T03:04:05+0200"_s << QDateTime();
        QTest::newRow("hour offset only") << u"2026-01-02T03:04:05+02"_s << QDateTime();
        QTest::newRow("empty fraction") << u"2026-01-02T03:04:05.Z"_s << QDateTime();
        QTest::newRow("month 13") << u"2026-13-02T03:04:05Z"_s << QDateTime();
        QTest::newRow("February 30") << u"2026-02-30T03:04:05Z"_s << QDateTime();
        // Hours end at 23, so midnight has to be written as 00:00:00 of the following day.
        QTest::newRow("hour 24") << u"2026-01-02T24:00:00Z"_s << QDateTime();
        // QTime ends at second 59 and cannot hold a leap second, so the text is refused and not
        // moved into the next minute.
        QTest::newRow("second 60") << u"2026-01-02T03:04:60Z"_s << QDateTime();
        QTest::newRow("trailing text") << u"2026-01-02T03:04:05Zjunk"_s << QDateTime();
        QTest::newRow("leading space") << u" 2026-01-02T03:04:05Z"_s << QDateTime();
        QTest::newRow("short year") << u"226-01-02T03:04:05Z"_s << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("number text") << u"1767323045"_s << QDateTime();
        // U+0662 is the Arabic-Indic digit two. Unicode classes it as a digit, and
        // QChar::isDigit() would accept it, so the row passes only when digits are compared with
        // '0' to '9'.
        QTest::newRow("non-ASCII digit") << u"2026-01-0\u0662T03:04:05Z"_s << QDateTime();
    }
    void parseDate() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = parseJsonDate(text);
        if (!expected.isValid()) {
            // The conditional keeps the failure message from reading an empty optional, which is
            // the expected state here.
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString(Qt::ISODateWithMs) : QString()));
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(*parsed, expected);
        // QDateTime compares instants, so a result still carrying a +02:00 offset would equal the
        // expected value above. This line pins down that the result is itself in UTC.
        QCOMPARE(parsed->timeSpec(), Qt::UTC);
    }

    void readerReadsDatesAsParseDateDoes_data() { parseDate_data(); }
    void readerReadsDatesAsParseDateDoes() {
        // The reader reads the document's UTF-8 text; it must agree with parseJsonDate().
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // Going through QJsonDocument lets Qt do the quoting, so a row's text can hold any
        // character, such as the non-ASCII digit, which reaches the reader as UTF-8 bytes.
        const QByteArray json = QJsonDocument(QJsonObject{{u"at"_s, text}}).toJson();
        const JsonReader reader = JsonReader::parse(json);
        if (!expected.isValid()) {
            // A string that is no date is an error for the optional read as well. Giving back no
            // value would make a broken date look like a missing one.
            QCOMPARE(failingPath([&] { reader.optionalDateTime(u"at"_s); }),
                     std::optional(u"at"_s));
            QCOMPARE(failingPath([&] { reader.requiredDateTime(u"at"_s); }),
                     std::optional(u"at"_s));
            return;
        }
        QCOMPARE(reader.optionalDateTime(u"at"_s), std::optional(expected));
        QCOMPARE(reader.requiredDateTime(u"at"_s), expected);
        QCOMPARE(reader.requiredDateTime(u"at"_s).timeSpec(), Qt::UTC);
    }

    void formatDate_data() {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTC") << utc(2026, 1, 2, 3, 4, 5) << u"2026-01-02T03:04:05Z"_s;
        // 999 ms are dropped and do not round the second up to 06.
        QTest::newRow("milliseconds dropped")
            << utc(2026, 1, 2, 3, 4, 5, 999) << u"2026-01-02T03:04:05Z"_s;
        // The offset is given in seconds: 7200 is two hours, so 01:00 on January 2 becomes 23:00
        // UTC on January 1.
        QTest::newRow("offset converted")
            << QDateTime(QDate(2026, 1, 2), QTime(1, 0), Qt::OffsetFromUTC, 7200)
            << u"2026-01-01T23:00:00Z"_s;
        // parseJsonDate() refuses a year of three digits, as the "short year" row shows, so the
        // year has to be padded for the text to be read back.
        QTest::newRow("early year padded") << utc(999, 3, 4, 5, 6, 7) << u"0999-03-04T05:06:07Z"_s;
    }
    void formatDate() {
        QFETCH(QDateTime, dateTime);
        QFETCH(QString, expected);
        QCOMPARE(formatJsonDate(dateTime), expected);
        // Closes the circle from value to text to value. The text carries whole seconds, so the
        // milliseconds are taken off first: 05.999 minus 999 ms is 05.000. They can be read from
        // the unconverted time, because an offset of whole seconds does not change them.
        QCOMPARE(parseJsonDate(expected),
                 std::optional(dateTime.toUTC().addMSecs(-dateTime.time().msec())));
    }

    // An empty optional marks a value that must be refused by the integer read. The JSON itself
    // must still parse, since integers() parses it outside the check for the error.
    void integers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("zero") << "0"_ba << std::optional<qint64>(0);
        QTest::newRow("negative") << "-17"_ba << std::optional<qint64>(-17);
        // What counts is the value, not the spelling: 3.0 and 1e3 are whole numbers and are read
        // as 3 and 1000.
        QTest::newRow("integral double") << "3.0"_ba << std::optional<qint64>(3);
        QTest::newRow("exponent") << "1e3"_ba << std::optional<qint64>(1000);
        // A double cannot hold this value and would round it up to 9223372036854775808, so the
        // digits must not pass through floating point on the way to a qint64.
        QTest::newRow("largest") << "9223372036854775807"_ba
                                 << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest") << "-9223372036854775808"_ba
                                  << std::optional<qint64>(std::numeric_limits<qint64>::min());
        // As a double this would become 1000000000000000000, the value of the nineteen-digit row.
        // The two rows together show that neighbouring large numbers stay distinct.
        QTest::newRow("eighteen digits")
            << "999999999999999999"_ba << std::optional<qint64>(999999999999999999);
        QTest::newRow("negative eighteen digits")
            << "-999999999999999999"_ba << std::optional<qint64>(-999999999999999999);
        // Nineteen digits can fit: this value is below 9223372036854775807. The number of digits
        // alone therefore does not decide whether a number is in range.
        QTest::newRow("nineteen digits")
            << "1000000000000000000"_ba << std::optional<qint64>(1000000000000000000);
        QTest::newRow("leading zero fraction") << "0.0"_ba << std::optional<qint64>(0);
        // One past the largest qint64. The parser still takes it and only the integer read fails,
        // whereas 18446744073709551616 is refused by the parser itself in
        // parserRejectsWhatJsonForbids_data().
        QTest::newRow("just too large") << "9223372036854775808"_ba << std::optional<qint64>();
        QTest::newRow("far too large") << "1e300"_ba << std::optional<qint64>();
        QTest::newRow("fraction") << "1.5"_ba << std::optional<qint64>();
        QTest::newRow("small fraction") << "-0.25"_ba << std::optional<qint64>();
        // A number in quotes stays a string; the integer read does not convert it.
        QTest::newRow("string") << "\"42\""_ba << std::optional<qint64>();
        QTest::newRow("Boolean") << "true"_ba << std::optional<qint64>();
        QTest::newRow("null") << "null"_ba << std::optional<qint64>();
        QTest::newRow("array") << "[1]"_ba << std::optional<qint64>();
    }
    void integers() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<qint64>, expected);
        // The value sits two levels down, so that the expected path "outer.n" also shows that the
        // enclosing object's name is kept.
        const JsonReader root = JsonReader::parse("{\"outer\":{\"n\":" + json + "}}");
        const JsonReader outer = root.requiredObject(u"outer"_s);
        if (expected) {
            QCOMPARE(outer.requiredInteger(u"n"_s), *expected);
            QCOMPARE(outer.optionalInteger(u"n"_s), expected);
            return;
        }
        QCOMPARE(failingPath([&] { outer.requiredInteger(u"n"_s); }), std::optional(u"outer.n"_s));
        // Null counts as absent, so the optional read gives no value and no error for it. That row
        // is checked with the required read alone.
        if (json != "null")
            QCOMPARE(failingPath([&] { outer.optionalInteger(u"n"_s); }),
                     std::optional(u"outer.n"_s));
    }

    void addresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("https") << u"https://github.com/o/r/pull/1"_s << true;
        QTest::newRow("http with port and query") << u"http://h:8080/p?q=1#f"_s << true;
        QTest::newRow("percent-encoded") << u"https://h/a%20b"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("relative path") << u"/o/r/pull/1"_s << false;
        QTest::newRow("words") << u"not a url"_s << false;
        QTest::newRow("space in host") << u"https://git hub.com/x"_s << false;
        // QUrl's default tolerant mode accepts a raw space in a path and encodes it, so the reader
        // has to be stricter than a plain QUrl(text).
        QTest::newRow("raw space in path") << u"https://h/a b"_s << false;
        // Ports end at 65535.
        QTest::newRow("bad port") << u"https://h:99999999/x"_s << false;
    }
    void addresses() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Built from a Qt value with "item" as the root path, so that errors come out as
        // "item.url".
        const JsonReader reader(QJsonObject{{u"url"_s, text}}, u"item"_s);
        if (valid) {
            QCOMPARE(reader.requiredUrl(u"url"_s), QUrl(text));
            return;
        }
        QCOMPARE(failingPath([&] { reader.requiredUrl(u"url"_s); }), std::optional(u"item.url"_s));
    }

    void typedReadsRejectOtherTypes_data() {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        // {"s":"x","b":true,"n":1,"o":{},"a":[],"z":null}
        const QStringList members{u"s"_s, u"b"_s, u"n"_s, u"o"_s, u"a"_s, u"z"_s, u"missing"_s};
        // The order matters: each kind stands at the index of the one member it accepts, "s" with
        // "string" at 0 up to "a" with "array" at 4. "z" and "missing" at 5 and 6 have no partner,
        // so no read accepts them.
        const QStringList kinds{u"string"_s, u"bool"_s, u"integer"_s, u"object"_s, u"array"_s};
        for (const QString& member : members) {
            for (const QString& kind : kinds) {
                // Seven members times five kinds give 35 rows, five of them accepted. For "b" the
                // index is 1, which matches "bool" and nothing else.
                const bool accepted = kinds.indexOf(kind) == members.indexOf(member);
                QTest::addRow("%s as %s", qPrintable(member), qPrintable(kind))
                    << member << kind << accepted;
            }
        }
    }
    void typedReadsRejectOtherTypes() {
        QFETCH(QString, member);
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        const JsonReader root =
            JsonReader::parse("{\"s\":\"x\",\"b\":true,\"n\":1,\"o\":{},\"a\":[],\"z\":null}");
        // The values read are dropped, since only whether the read throws matters. A kind not
        // named in the chain falls to the array read, so a new kind needs its own branch.
        const auto read = [&] {
            if (kind == u"string")
                root.requiredString(member);
            else if (kind == u"bool")
                root.requiredBool(member);
            else if (kind == u"integer")
                root.requiredInteger(member);
            else if (kind == u"object")
                root.requiredObject(member);
            else
                root.requiredArray(member);
        };
        // For the null and the missing member the error names the member asked for, just as it
        // does for a wrong type.
        const std::optional<QString> path = failingPath(read);
        if (accepted)
            QCOMPARE(path, std::nullopt);
        else
            QCOMPARE(path, std::optional(member));
    }

    void optionalMembers() {
        const JsonReader root =
            JsonReader::parse("{\"present\":\"v\",\"nothing\":null,\"number\":4}");
        QCOMPARE(root.optionalString(u"present"_s), std::optional(u"v"_s));
        QCOMPARE(root.optionalString(u"nothing"_s), std::nullopt);
        QCOMPARE(root.optionalString(u"absent"_s), std::nullopt);
        // Null gives an empty optional for an object too, not a reader that fails later.
        QVERIFY(!root.optionalObject(u"nothing"_s));
        QVERIFY(!root.member(u"present"_s).isAbsent());
        QVERIFY(root.member(u"nothing"_s).isAbsent());
        QVERIFY(root.member(u"absent"_s).isAbsent());
        // Present but of another type is an error even for an optional member.
        QCOMPARE(failingPath([&] { root.optionalString(u"number"_s); }),
                 std::optional(u"number"_s));
        QCOMPARE(failingPath([&] { root.optionalBool(u"present"_s); }),
                 std::optional(u"present"_s));
        // The member is a string, as a date should be, but "v" is no date, so the failure comes
        // from the text and not from the type.
        QCOMPARE(failingPath([&] { root.optionalDateTime(u"present"_s); }),
                 std::optional(u"present"_s));
        // The required read is the one that turns null into an error; the optional read of the
        // same member above gives no value.
        QCOMPARE(failingPath([&] { root.requiredString(u"nothing"_s); }),
                 std::optional(u"nothing"_s));
    }

    void pathsNameNestedMembersAndElements() {
        const JsonReader root = JsonReader::parse(
            "{\"pullRequests\":["
            "            "
            "{\"reviews\":{\"total\":1}},{\"reviews\":{\"total\":2}},{\"reviews\":{\"total\":3}},"
            "            {\"reviews\":{\"total\":\"four\"}}]}");
        // Filled as the loop goes, so that it shows how far reading came before the error.
        QList<qint64> totals;
        const auto read = [&] {
            for (const JsonReader& item : root.requiredArray(u"pullRequests"_s).elements())
                totals.append(item.requiredObject(u"reviews"_s).requiredInteger(u"total"_s));
        };
        // Written out instead of using failingPath(), because the text of what() and the reason
        // are checked along with the path.
        try {
            read();
            QFAIL("reading a string as an integer succeeded");
        } catch (const DecodingError& error) {
            QCOMPARE(error.path(), u"pullRequests[3].reviews.total"_s);
            QVERIFY(
                QString::fromUtf8(error.what()).startsWith(u"pullRequests[3].reviews.total: "_s));
            QVERIFY(!error.reason().isEmpty());
        }
        // The first three elements were read before the fourth one threw: a wrong type is noticed
        // when the value is read, not when the document is parsed or the array is split into
        // elements.
        QCOMPARE(totals, (QList<qint64>{1, 2, 3}));

        // With an array as root the path begins with an index and has no leading dot.
        const JsonReader array = JsonReader::parse("[[1,2],[3,{\"x\":true}]]");
        const QList<JsonReader> rows = array.elements();
        QCOMPARE(rows.at(1).elements().at(1).member(u"x"_s).path(), u"[1][1].x"_s);
        // The object has no "y", yet the absent reader still knows where it was looked for.
        QCOMPARE(rows.at(1).elements().at(1).member(u"y"_s).path(), u"[1][1].y"_s);
        // Asking an array for a member is an error of the array, so the path is "[0]" and not
        // "[0].x".
        QCOMPARE(failingPath([&] { rows.at(0).member(u"x"_s); }), std::optional(u"[0]"_s));
        QCOMPARE(rows.at(0).mapElements([](const JsonReader& r) { return r.toInteger(); }),
                 (QList<qint64>{1, 2}));
    }

    void pathsNameTheValueItselfNotAnEqualOne() {
        // Equal values elsewhere in the document must not be taken for the failing one.
        const JsonReader root = JsonReader::parse(
            R"({"a":1.5,"b":[1.5,1.5,{"c":1.5}],"d":{"e":[{},{}]},"s":["x","x"]})");
        // The number 1.5 occurs four times. Finding the path by searching for an equal value would
        // report "a" or "b[0]" here, so position, and not content, has to decide.
        const QList<JsonReader> list = root.requiredArray(u"b"_s).elements();
        QCOMPARE(failingPath([&] { list.at(1).toInteger(); }), std::optional(u"b[1]"_s));
        QCOMPARE(failingPath([&] { list.at(2).requiredInteger(u"c"_s); }),
                 std::optional(u"b[2].c"_s));
        QCOMPARE(failingPath([&] { root.requiredInteger(u"a"_s); }), std::optional(u"a"_s));
        const QList<JsonReader> empties =
            root.requiredObject(u"d"_s).requiredArray(u"e"_s).elements();
        // Both elements are empty objects with nothing inside to tell them apart; only the index
        // does.
        QCOMPARE(failingPath([&] { empties.at(1).toArray(); }), std::optional(u"d.e[1]"_s));
        QCOMPARE(failingPath([&] { root.requiredArray(u"s"_s).elements().at(1).toBool(); }),
                 std::optional(u"s[1]"_s));
    }

    void rootPathPrefixesErrors() {
        const JsonReader root = JsonReader::parse(R"({"items":[{"id":"x"},{}]})", u"reply"_s);
        QStringList messages;
        // mapElements() serves as a loop here. The callback catches its own errors so that the
        // second element is still visited, and returns 0 only because mapElements() collects a
        // result for each element.
        root.requiredArray(u"items"_s).mapElements([&](const JsonReader& item) {
            try {
                item.requiredInteger(u"id"_s);
            } catch (const DecodingError& error) {
                messages.append(error.message());
            }
            return 0;
        });
        // A message is the path, a colon and the reason. The first element has an "id" of the
        // wrong type and the second has none, and the reason tells these two cases apart.
        QCOMPARE(messages, (QStringList{u"reply.items[0].id: expected an integer, found a string"_s,
                                        u"reply.items[1].id: missing (expected an integer)"_s}));
        // The document's own faults name no path.
        try {
            // The root name "reply" is given here too, yet it must not show up in the path of a
            // syntax error.
            JsonReader::parse("{", u"reply"_s);
            QFAIL("invalid JSON was accepted");
        } catch (const DecodingError& error) {
            QCOMPARE(error.path(), QString());
        }
    }

    // Two limits hold for new rows: the root must be an array or object, because the test turns
    // nothing else into a QJsonValue, and numbers must be whole, because qtValue() reads no
    // fractions.
    void parserAcceptsWhatJsonAllows_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty containers") << "[{},[],\"\"]"_ba;
        QTest::newRow("whitespace everywhere") << " \t\r\n{ \"a\" : [ 1 , 2 ] }\n"_ba;
        QTest::newRow("escapes") << "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u2713\"]"_ba;
        // The two escapes are halves of one character, U+1F600, and must be joined before the text
        // is stored as UTF-8.
        QTest::newRow("surrogate pair escape") << "[\"\\ud83d\\ude00\"]"_ba;
        QTest::newRow("raw UTF-8") << "[\"\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80\"]"_ba;
        QTest::newRow("integers") << "[0,-0,12,1e2,4.0,-9223372036854775808]"_ba;
        QTest::newRow("literals") << "[true,false,null]"_ba;
        QTest::newRow("nested") << "{\"a\":{\"b\":{\"c\":[[[]]]}}}"_ba;
    }
    void parserAcceptsWhatJsonAllows() {
        // What Qt's own parser takes, the reader takes, and reads the same values from.
        QFETCH(QByteArray, json);
        QJsonParseError error;
        const QJsonDocument expected = QJsonDocument::fromJson(json, &error);
        // Guards the table itself: a row that Qt refuses has no expected value to compare with.
        QCOMPARE(error.error, QJsonParseError::NoError);
        const JsonReader reader = JsonReader::parse(json);
        const QJsonValue expectedValue =
            expected.isArray() ? QJsonValue(expected.array()) : QJsonValue(expected.object());
        QCOMPARE(qtValue(reader), expectedValue);
    }

    // Kept out of the table above because qtValue() cannot rebuild fractions. The element count
    // shows that the six numbers were parsed, and the first shows that -3.25 is still no integer.
    void fractionsAndExponentsAreTaken() {
        const JsonReader numbers = JsonReader::parse("[-3.25,1E-2,6.02e+23,1e300,-0.0,2.5e-300]");
        QCOMPARE(numbers.elements().size(), 6);
        QCOMPARE(failingPath([&] { numbers.elements().at(0).toInteger(); }),
                 std::optional(u"[0]"_s));
    }

    void parserRejectsWhatJsonForbids_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("trailing comma in array") << "[1,]"_ba;
        QTest::newRow("missing comma") << "[1 2]"_ba;
        QTest::newRow("single quotes") << "['a']"_ba;
        QTest::newRow("unquoted name") << "{a:1}"_ba;
        QTest::newRow("missing colon") << "{\"a\" 1}"_ba;
        QTest::newRow("leading zero") << "[01]"_ba;
        QTest::newRow("leading plus") << "[+1]"_ba;
        QTest::newRow("bare point") << "[.5]"_ba;
        QTest::newRow("trailing point") << "[1.]"_ba;
        QTest::newRow("empty exponent") << "[1e]"_ba;
        QTest::newRow("NaN") << "[NaN]"_ba;
        QTest::newRow("capital literal") << "[True]"_ba;
        QTest::newRow("truncated literal") << "[nul]"_ba;
        QTest::newRow("raw newline in string") << "[\"a\nb\"]"_ba;
        QTest::newRow("unknown escape") << "[\"\\x41\"]"_ba;
        QTest::newRow("short unicode escape") << "[\"\\u12\"]"_ba;
        QTest::newRow("unterminated string") << "[\"abc"_ba;
        QTest::newRow("unterminated array") << "[1,2"_ba;
        QTest::newRow("two documents") << "{}{}"_ba;
        QTest::newRow("invalid UTF-8 byte") << "[\"\xff\"]"_ba;
        // The bytes C0 AF would spell "/" in two bytes where one is enough; UTF-8 allows only the
        // shortest form.
        QTest::newRow("overlong UTF-8") << "[\"\xc0\xaf\"]"_ba;
        // ED A0 80 would decode to U+D800, half of a surrogate pair, which UTF-8 may not encode.
        QTest::newRow("UTF-8 surrogate") << "[\"\xed\xa0\x80\"]"_ba;
        // E2 opens a sequence of three bytes, but the closing quote follows after two.
        QTest::newRow("truncated UTF-8") << "[\"\xe2\x9c\"]"_ba;
        QTest::newRow("comment") << "[1 // one\n]"_ba;
        // This is two to the power of 64, one more than the largest unsigned 64-bit integer.
        QTest::newRow("integer past 64 bits") << "[18446744073709551616]"_ba;
        // The largest double is about 1.8e308. The 1e300 in fractionsAndExponentsAreTaken() is
        // below that and is accepted.
        QTest::newRow("number past a double") << "[1e400]"_ba;
        // Together with deepButReasonableNestingReads() this brackets the depth limit: 1000 levels
        // must be read and 1100 must be refused.
        QTest::newRow("nested too deeply") << QByteArray(1100, '[') + QByteArray(1100, ']');
        // An escaped surrogate must come as a high one followed at once by a low one: alone,
        // it has no UTF-8 form and could not be written back.
        QTest::newRow("lone high surrogate") << "[\"a\\ud800b\"]"_ba;
        QTest::newRow("lone high surrogate at the end") << "[\"\\udbff\"]"_ba;
        QTest::newRow("lone low surrogate") << "[\"\\udc00\"]"_ba;
        QTest::newRow("low before high") << "[\"\\ude00\\ud83d\"]"_ba;
        QTest::newRow("high before a letter") << "[\"\\ud83d\\u0041\"]"_ba;
        QTest::newRow("high before another high") << "[\"\\ud83d\\ud83d\"]"_ba;
        // Low surrogates run from DC00 to DFFF, so E000 is the first value past them and catches a
        // range check that is off by one.
        QTest::newRow("high before a character past the lows") << "[\"\\ud800\\ue000\"]"_ba;
        QTest::newRow("high before an escaped backslash") << "[\"\\ud800\\\\udc00\"]"_ba;
        QTest::newRow("lone surrogate in a member name") << "{\"\\udfff\":1}"_ba;
    }
    void parserRejectsWhatJsonForbids() {
        QFETCH(QByteArray, json);
        try {
            JsonReader::parse(json);
            QFAIL("invalid JSON was accepted");
        } catch (const DecodingError& error) {
            // Syntax errors belong to the document and not to a value in it, so the path is empty
            // and the reason starts with a fixed prefix.
            QVERIFY(error.path().isEmpty());
            QVERIFY2(error.reason().startsWith(u"not valid JSON: "_s), error.what());
        }
    }

    void deepButReasonableNestingReads() {
        const QByteArray json = QByteArray(1000, '[') + QByteArray(1000, ']');
        JsonReader reader = JsonReader::parse(json);
        // 1000 brackets make 999 steps from the outermost array to the innermost, which is empty.
        // Each step overwrites the reader with its own child, so the child must keep the document
        // alive by itself.
        for (int level = 0; level < 999; ++level)
            reader = reader.elements().at(0);
        QVERIFY(reader.elements().isEmpty());
        // One index is added for each step taken.
        QCOMPARE(reader.path().count(u"[0]"_s), 999);
    }

    void membersAreFoundByTheirWholeName() {
        // Names that share their start, their length or both, short and long, ASCII or not,
        // plain or written with escapes.
        const QString longName = u"abcdefghijklmnopqrstuvwxyz"_s;
        // The position in this list is the value stored under the name: "a" is 1, "abc" 3, "abce"
        // 5 and "name" 20. Those numbers are written out further down, so new names belong at the
        // end.
        const QStringList names{QString(),
                                u"a"_s,
                                u"ab"_s,
                                u"abc"_s,
                                u"abcd"_s,
                                u"abce"_s,
                                u"abcdefghij"_s,
                                u"abcdefghik"_s,
                                u"abcdefghijk"_s,
                                u"abcdefghijl"_s,
                                longName,
                                longName + u'!',
                                u"abc"_s + QString(256, u'x'),
                                u"été"_s,
                                u"état"_s,
                                u"水"_s,
                                u"é"_s + longName,
                                u"quote\"with escape"_s,
                                u"tab\tand more"_s,
                                u"__typename"_s,
                                u"name"_s,
                                u"nameWithOwner"_s,
                                u"Name"_s};
        QJsonObject object;
        for (qsizetype i = 0; i < names.size(); ++i)
            object.insert(names.at(i), u"value %1"_s.arg(i));
        // The same object is reached in two ways, through JSON text and directly from the Qt
        // value, and lookups must agree. Writing the text also turns the quote and the tab in the
        // names into escapes, which must be matched against the plain names.
        const JsonReader reader = JsonReader::parse(QJsonDocument(object).toJson());
        const JsonReader fromValue(object);
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(reader.requiredString(names.at(i)), u"value %1"_s.arg(i));
            QCOMPARE(fromValue.requiredString(names.at(i)), u"value %1"_s.arg(i));
            QCOMPARE(reader.member(names.at(i)).path(), names.at(i));
        }
        // The readers come back in the order in which the names are given. A name that is not
        // there still yields a reader, which is absent and knows its path, so the error appears
        // only when it is read.
        const auto [a, abc, abce, nam, named] =
            reader.members({"a"_L1, "abc"_L1, "abce"_L1, "nam"_L1, "name"_L1});
        QCOMPARE(a.toString(), u"value 1"_s);
        QCOMPARE(abc.toString(), u"value 3"_s);
        QCOMPARE(abce.toString(), u"value 5"_s);
        QVERIFY(nam.isAbsent());
        QCOMPARE(failingPath([&] { nam.toString(); }), std::optional(u"nam"_s));
        QCOMPARE(named.toString(), u"value 20"_s);
        // Near misses of the names above: one letter more or fewer, the last letter changed,
        // another letter case. The names of 255 "x" and of 256 "y" differ from the stored one in
        // length alone and in content alone.
        const QStringList absent{u"abcde"_s,
                                 u"abd"_s,
                                 u"abcdefghi"_s,
                                 u"abcdefghijm"_s,
                                 longName.chopped(1) + u'Z',
                                 u"abc"_s + QString(255, u'x'),
                                 u"abc"_s + QString(256, u'y'),
                                 u"étè"_s,
                                 u"nam"_s,
                                 u"NAME"_s,
                                 u"tab\t"_s};
        for (const QString& name : absent) {
            QVERIFY2(reader.member(name).isAbsent(), qPrintable(name));
            QVERIFY2(fromValue.member(name).isAbsent(), qPrintable(name));
            QCOMPARE(reader.optionalString(name), std::nullopt);
            QCOMPARE(failingPath([&] { reader.requiredString(name); }), std::optional(name));
        }
        QStringList visited;
        reader.forEachMember([&](QByteArrayView name, const JsonReader& value) {
            visited.append(QString::fromUtf8(name));
            // The members lie directly under the root, so a value's path is its bare name.
            QCOMPARE(value.path(), visited.last());
        });
        // Compared as sets, because QJsonObject sorts its names and the document's order is
        // therefore not that of the list.
        QCOMPARE(QSet<QString>(visited.cbegin(), visited.cend()),
                 QSet<QString>(names.cbegin(), names.cend()));
    }

    // The column holds the whole JSON literal with its quotes, so that the test can place it as a
    // value or as a name without changing it.
    void textsReadAsQtReadsThem_data() {
        QTest::addColumn<QByteArray>("literal");
        QTest::newRow("empty") << "\"\""_ba;
        QTest::newRow("short") << "\"OPEN\""_ba;
        QTest::newRow("longer than shared texts")
            << "\"Make the scheduler fair under load, and keep its queue bounded\""_ba;
        QTest::newRow("raw UTF-8") << "\"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80\""_ba;
        QTest::newRow("escape first") << "\"\\nline\""_ba;
        QTest::newRow("escape last") << "\"line\\n\""_ba;
        QTest::newRow("raw UTF-8 before an escape")
            << "\"\xc3\xa9t\xc3\xa9 \\u00e9 \\\" \xf0\x9f\x98\x80\""_ba;
        QTest::newRow("escaped surrogate pair after text") << "\"smile \\ud83d\\ude00\""_ba;
        // The opening quote and seven digits fill the first eight bytes, so the backslash is the
        // first byte of the next eight. Later in the literal a two-byte character is followed
        // directly by another escape.
        QTest::newRow("eight-byte boundaries")
            << "\"0123456\\\"89abcdef0123456\xc3\xa9\\u0041\""_ba;
    }
    void textsReadAsQtReadsThem() {
        QFETCH(QByteArray, literal);
        // As a member value, as the last bytes of the document, and as a member name.
        const QString text = QJsonDocument::fromJson("[" + literal + "]").array().at(0).toString();
        // Here another member follows the literal, so reading past its closing quote would pick up
        // foreign bytes.
        QCOMPARE(JsonReader::parse("{\"v\":" + literal + ",\"w\":1}").requiredString(u"v"_s), text);
        QCOMPARE(JsonReader::parse("[" + literal + "]").elements().at(0).toString(), text);
        // A name must be decoded by the same rules as a value, or looking it up by its plain text
        // would find nothing.
        const JsonReader named = JsonReader::parse("{" + literal + ":\"named\"}");
        QCOMPARE(named.requiredString(text), u"named"_s);
        named.forEachMember([&](QByteArrayView name, const JsonReader& value) {
            QCOMPARE(QString::fromUtf8(name), text);
            QCOMPARE(value.toString(), u"named"_s);
        });
    }

    void wordsReadAsTheirTexts_data() {
        QTest::addColumn<QByteArray>("literal");
        QTest::newRow("a word") << "\"SUCCESS\""_ba;
        QTest::newRow("another word") << "\"FAILURE\""_ba;
        QTest::newRow("a word escaped") << "\"SUCC\\u0045SS\""_ba;
        QTest::newRow("in other letter case") << "\"success\""_ba;
        QTest::newRow("a word's start") << "\"SUCC\""_ba;
        QTest::newRow("a word and more") << "\"SUCCESSES\""_ba;
        QTest::newRow("as long, one letter apart") << "\"SUCCESZ\""_ba;
        // Seven bytes of UTF-8, as many as the word has letters.
        QTest::newRow("as long in bytes, outside ASCII") << "\"SUCC\xc3\x88S\""_ba;
        QTest::newRow("empty") << "\"\""_ba;
    }
    void wordsReadAsTheirTexts() {
        // The texts offered to the reads below. They are no list of permitted values: "success"
        // and "SUCCESZ" are not among them and must still come back unchanged.
        static const QString words[] = {u"SUCCESS"_s, u"FAILURE"_s};
        QFETCH(QByteArray, literal);
        const QString text = QJsonDocument::fromJson("[" + literal + "]").array().at(0).toString();
        const JsonReader root = JsonReader::parse("{\"v\":" + literal + ",\"n\":null,\"i\":1}");
        QCOMPARE(root.member(u"v").toString(words), text);
        QCOMPARE(root.member(u"v").toOptionalString(words), std::optional(text));
        // Null and a missing member both give no value, as with the reads that take no words.
        QCOMPARE(root.member(u"n").toOptionalString(words), std::nullopt);
        QCOMPARE(root.member(u"gone").toOptionalString(words), std::nullopt);
        try {
            root.member(u"i").toString(words);
            QFAIL("a number was read as a word");
        } catch (const DecodingError& error) {
            // Passing words does not alter the error for a wrong type.
            QCOMPARE(error.message(), u"i: expected a string, found a number"_s);
        }
    }

    // The size is the number of bytes kept. For {"a":"abc"} and 8 that leaves {"a":"ab, which must
    // be refused although the rest of the text once stood right behind it.
    void arraysAreReadUpToTheirEnd_data() {
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("valid");
        // What follows the cut stays in the array's memory, past its end.
        QTest::newRow("cut inside a string") << R"({"a":"abc"})"_ba << 8 << false;
        QTest::newRow("cut before the closing brace") << R"({"a":1})"_ba << 6 << false;
        QTest::newRow("cut inside a number") << "[12345]"_ba << 3 << false;
        // The first three bytes, [1], are a whole document. The "[2]" that followed would make it
        // two, so the row fails if reading goes on past the end.
        QTest::newRow("cut after a whole document") << "[1][2]"_ba << 3 << true;
        QTest::newRow("not cut") << R"({"a":[true]})"_ba << 12 << true;
    }
    void arraysAreReadUpToTheirEnd() {
        QFETCH(QByteArray, whole);
        QFETCH(int, size);
        QFETCH(bool, valid);
        // An array with room after its bytes is read where it is; one without, or a view, is
        // copied first. Either way only the bytes up to its end count.
        QByteArray roomy = whole;
        roomy.reserve(whole.size() + 256);
        // Shortens the array without giving back its memory, which keeps the spare room reserved
        // above.
        roomy.truncate(size);
        // Checks the test's own setup: without this much spare capacity both arrays might be
        // handled alike and one case would go untested.
        QVERIFY(roomy.capacity() - roomy.size() >= 200);
        // A fresh copy of just the bytes that count, with none of the reserved room.
        const QByteArray tight(whole.constData(), size);
        for (const QByteArray& json : {roomy, tight}) {
            try {
                const JsonReader reader = JsonReader::parse(json);
                QVERIFY2(valid, "a cut document was accepted");
                QCOMPARE(reader.path(), QString());
                // The view covers the same bytes but says nothing about the memory behind them; it
                // must be parsed with the same outcome.
                QCOMPARE(JsonReader::parse(QByteArrayView(json)).isAbsent(), false);
            } catch (const DecodingError& error) {
                QVERIFY2(!valid, error.what());
                QVERIFY2(error.reason().startsWith(u"not valid JSON: "_s), error.what());
            }
        }
    }

    void manyShortTextsStayApart() {
        // Short repeated texts are shared between reads; none may come back as another.
        QByteArray json = "[";
        // 7919 is prime and shares no factor with 100000, so the 5000 remainders are all
        // different; i = 13 gives 102947 and so "t2947". The largest product, 39587081, fits an
        // int.
        for (int i = 0; i < 5000; ++i)
            json += "\"t" + QByteArray::number(i * 7919 % 100000) + "\",";
        // Ends the list with an element without a comma, since a trailing comma would be refused.
        json += "\"last\"]";
        const QList<JsonReader> first = JsonReader::parse(json).elements();
        // A second parse of the same bytes, so that its texts meet those already seen in the
        // first.
        const QList<JsonReader> second = JsonReader::parse(json).elements();
        for (int i = 0; i < 5000; ++i) {
            const QString expected = u"t%1"_s.arg(i * 7919 % 100000);
            QCOMPARE(first.at(i).toString(), expected);
            // Read from the far end while the first list is read from the front, so neighbouring
            // reads ask for different texts: at i = 0 that is "t0" and then "t87081".
            QCOMPARE(second.at(4999 - i).toString(), u"t%1"_s.arg((4999 - i) * 7919 % 100000));
        }
    }

    void duplicateNamesKeepTheLast() {
        const JsonReader reader = JsonReader::parse("{\"a\":1,\"b\":2,\"a\":3,\"c\":null}");
        QCOMPARE(reader.requiredInteger(u"a"_s), 3);
        const auto [a, c] = reader.members({"a"_L1, "c"_L1});
        QCOMPARE(a.toInteger(), 3);
        QVERIFY(c.isAbsent());
        QStringList names;
        reader.forEachMember(
            [&](QByteArrayView name, const JsonReader&) { names.append(QString::fromUtf8(name)); });
        // Lookup gives one value for a name, but visiting the members passes over both "a" entries
        // in document order.
        QCOMPARE(names, (QStringList{u"a"_s, u"b"_s, u"a"_s, u"c"_s}));
    }

    void absentChildren() {
        const JsonReader reader = JsonReader::parse("{\"list\":[1,2]}");
        // The error names the absent reader on which the call was made, "nothing", and not the
        // child "nothing.x".
        QCOMPARE(failingPath([&] { reader.member(u"nothing"_s).member(u"x"_s); }),
                 std::optional(u"nothing"_s));
        QCOMPARE(failingPath([&] { reader.member(u"nothing"_s).elements(); }),
                 std::optional(u"nothing"_s));
        // Asking for a missing member and for its path does not throw; only going further down or
        // reading does.
        QCOMPARE(reader.member(u"nothing"_s).path(), u"nothing"_s);
        // Raises the error for a missing member by hand, with the member's name appended to the
        // path of the reader it is called on.
        QCOMPARE(failingPath([&] { reader.failMissing(u"gone", "a string"); }),
                 std::optional(u"gone"_s));
        // Undefined and null Qt values both make an absent reader, which keeps the root path it
        // was given.
        const JsonReader fromValue(QJsonValue(QJsonValue::Undefined), u"root"_s);
        QVERIFY(fromValue.isAbsent());
        QCOMPARE(fromValue.path(), u"root"_s);
        QCOMPARE(failingPath([&] { fromValue.toString(); }), std::optional(u"root"_s));
        QVERIFY(JsonReader(QJsonValue(QJsonValue::Null)).isAbsent());
    }

    void readersKeepTheirDocument() {
        // Readers taken from a parsed document outlive the reader they came from.
        const JsonReader outer = JsonReader::parse(R"({"outer":{"list":[{"n":4}],"s":"kept"}})")
                                     .requiredObject(u"outer");
        // The reader for "list" is itself a temporary that is gone after this statement, yet the
        // elements taken from it must remain readable.
        const QList<JsonReader> list = outer.requiredArray(u"list"_s).elements();
        QCOMPARE(outer.requiredString(u"s"_s), u"kept"_s);
        QCOMPARE(list.at(0).requiredInteger(u"n"_s), 4);
        // The path still starts at the original root, although that reader no longer exists.
        QCOMPARE(list.at(0).member(u"n"_s).path(), u"outer.list[0].n"_s);
    }

    void readerFromQtValueKeepsTheValue() {
        // The number is two to the power of 53 plus one, which a double would round to
        // 9007199254740992. Reading it back unchanged shows that it is kept as an integer on the
        // way from the Qt value.
        const QJsonObject object{{u"n"_s, 9007199254740993LL},
                                 {u"s"_s, u"é😀"_s},
                                 {u"l"_s, QJsonArray{true, QJsonValue::Null, QJsonObject{}}}};
        const JsonReader reader(object, u"settings"_s);
        QCOMPARE(qtValue(reader), QJsonValue(object));
        QCOMPARE(reader.requiredInteger(u"n"_s), 9007199254740993LL);
        QCOMPARE(reader.requiredString(u"s"_s), u"é😀"_s);
        QCOMPARE(reader.requiredArray(u"l"_s).elements().at(2).path(), u"settings.l[2]"_s);
        // The null inside the list is an element of its own and keeps its index in the path.
        QCOMPARE(failingPath([&] { reader.requiredArray(u"l"_s).elements().at(1).toBool(); }),
                 std::optional(u"settings.l[1]"_s));
        // A Qt value may be a bare string and still be readable, while parsed text needs an object
        // or array at its root, as malformedDocuments_data() shows.
        QCOMPARE(fromScalar(QJsonValue(u"word"_s)), u"word"_s);
    }

    void malformedDocuments_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << "{\"a\":"_ba;
        QTest::newRow("trailing comma") << "{\"a\":1,}"_ba;
        QTest::newRow("bare string") << "\"text\""_ba;
        QTest::newRow("bare number") << "12"_ba;
        QTest::newRow("garbage") << "\xff\xfe"_ba;
    }
    void malformedDocuments() {
        QFETCH(QByteArray, json);
        // An optional holding an empty string means that parsing failed without naming a path. Had
        // it succeeded, the result would be no value at all and the comparison would fail.
        QCOMPARE(failingPath([&] { JsonReader::parse(json); }), std::optional(QString()));
    }

    void writerKeepsOrderAndEscapes() {
        const QString awkward = u"quote \" backslash \\ newline \n tab \t bell \x07 é ✓ 😀"_s;
        JsonWriter writer;
        writer.beginObject();
        writer.member(u"zeta", awkward);
        writer.member(u"alpha", qint64(-5));
        writer.member(u"flag", false);
        // An empty optional writes neither value nor name; the test ends by checking that
        // "skipped" is not in the document.
        writer.optionalMember(u"skipped", std::optional<QString>());
        // Zero is a value and not an absence, so this member is written.
        writer.optionalMember(u"kept", std::optional<qint64>(0));
        // The 678 ms do not appear in the output, which has the same whole-second form as
        // formatJsonDate().
        writer.member(u"when", utc(2026, 1, 2, 3, 4, 5, 678));
        writer.member(u"at", QUrl(u"https://h/a%20b?q=1"_s));
        // A container has no one-call form like member(): its name is written first, and the next
        // begin call supplies the value.
        writer.key(u"list");
        writer.beginArray();
        writer.value(1);
        writer.beginObject();
        writer.endObject();
        writer.nullValue();
        // QJsonObject keeps its names sorted, so "b" and "a" come out as "a" and "b". The writer's
        // own members stay in the order of the calls, which is why "zeta" comes before "alpha".
        writer.value(QJsonValue(QJsonObject{{u"b"_s, 1}, {u"a"_s, 2.5}}));
        writer.endArray();
        writer.endObject();

        const QByteArray text = writer.data();
        QVERIFY(text.startsWith("{\"zeta\":"));
        // Compared as exact text, so order, separators and the lack of spaces are fixed too, and
        // the %20 in the address must stay encoded.
        QVERIFY(text.contains(
            "\"alpha\":-5,\"flag\":false,\"kept\":0,\"when\":\"2026-01-02T03:04:05Z\",\"at\":"
            "\"https://h/a%20b?q=1\",\"list\":[1,{},null,{\"a\":2.5,\"b\":1}]}"));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // The escaping is judged by its effect: Qt must decode the text to the same characters,
        // whichever valid escapes the writer chose.
        QCOMPARE(document.object().value(u"zeta"_s).toString(), awkward);
        QVERIFY(!document.object().contains(u"skipped"_s));
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc file is
// included below it because a class with Q_OBJECT defined in a .cpp file needs its generated code
// in the same translation unit.
QTEST_GUILESS_MAIN(TestJsonDecoding)
#include "tst_json_decoding.moc"
