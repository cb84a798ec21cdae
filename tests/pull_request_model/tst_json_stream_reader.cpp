// The single-pass reader against the parsed document's reader: the same values, the same
// errors with the same paths, and a large list read in runs on several threads exactly as
// one read in order.
#include "pull_request_model/JsonDecoding.h"
#include "pull_request_model/JsonStreamReader.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QThreadPool>

using namespace Qt::StringLiterals;

// Runs each JSON text through two or three decoders that build the same Page, then compares what
// comes out. parsed() reads a document tree, while streamed() pulls values as the text goes by,
// taking its list either in order or in runs. outcome() turns a reading into "ok" or an error
// message, so failures compare as easily as results. Small hand-written texts feed the first
// tests, and the later ones use pages of thousands of items generated by item() and largePage(),
// with single elements altered to place a fault.
class TestJsonStreamReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data first, then runs the test of the same name once for
    // each row it added.
    void sameOutcomeAsTheParsedDocument_data();
    void sameOutcomeAsTheParsedDocument();
    void rootPathPrefixesErrors();
    void duplicateMembersLastOneCounts();
    void largeListReadInRunsAsInOrder();
    void largeListOutcomeAsInOrder_data();
    void largeListOutcomeAsInOrder();
};

// Kept from moc, whose tokenizer loses its way in raw literals: it has read the class above.
#ifndef Q_MOC_RUN
namespace {

// Members other than id may be absent from the text: an empty optional stands for both a missing
// member and a null one, and a missing list of sizes stays empty. The defaulted comparison covers
// every member, so a new member is compared as soon as both itemFrom() and parsed() fill it.
struct Item {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QDateTime> at;
    std::optional<QUrl> link;
    std::optional<bool> flag;
    QList<qint64> sizes;

    friend bool operator==(const Item&, const Item&) = default;
};

struct Page {
    std::optional<qint64> count;
    QList<Item> items;

    friend bool operator==(const Page&, const Page&) = default;
};

// One shape, read both ways: {"count"?, "items": [{"id", "name"?, "at"?, "link"?, "flag"?,
// "sizes"?: [integers]}]}, members in the order each reader meets them.

Item itemFrom(JsonStreamReader& json) {
    Item item;
    // A flag is needed because the value can't tell: {"id":-0} reads as 0, which is also what an
    // item without an id holds.
    bool hasID = false;
    // Members are assigned as they are met, so a repeated name overwrites the earlier value. A
    // name that no branch takes is left unread here, and readObject is relied on to pass over its
    // value.
    json.readObject([&](QByteArrayView name) {
        if (isName(name, "id")) {
            item.id = json.readInteger();
            hasID = true;
        } else if (isName(name, "name")) {
            item.name = json.readOptionalString();
        } else if (isName(name, "at")) {
            item.at = json.readOptionalDateTime();
        } else if (isName(name, "link")) {
            item.link = json.readOptionalUrl();
        } else if (isName(name, "flag")) {
            item.flag = json.readOptionalBool();
        } else if (isName(name, "sizes")) {
            item.sizes = json.readList([](JsonStreamReader& size) { return size.readInteger(); });
        }
    });
    // Absence is known only once the whole object has been read, so this check has to follow
    // readObject.
    if (!hasID)
        json.failMissing("id"_L1, "an integer");
    return item;
}

enum class ListReading { inOrder, inRuns };

Page streamed(const QByteArray& json, ListReading reading, const QString& rootPath = {}) {
    return JsonStreamReader::decode(
        json,
        [reading](JsonStreamReader& root) {
            Page page;
            bool hasItems = false;
            root.readObject([&](QByteArrayView name) {
                if (isName(name, "count")) {
                    page.count = root.readOptionalInteger();
                } else if (isName(name, "items")) {
                    // Both branches use the same itemFrom, so a difference between the two
                    // readings can come only from how the list is walked. With inRuns, itemFrom
                    // may run on several threads at once; it touches nothing but its own item and
                    // the reader it is given.
                    page.items = reading == ListReading::inRuns ? root.readLargeList(itemFrom)
                                                                : root.readList(itemFrom);
                    hasItems = true;
                }
            });
            if (!hasItems)
                root.failMissing("items"_L1, "an array");
            return page;
        },
        rootPath);
}

Page parsed(const QByteArray& json) {
    // The whole text is parsed before any member is asked for, so a syntax error near the end is
    // reported ahead of a wrong type near the start.
    const JsonReader root = JsonReader::parse(json).toObject();
    Page page;
    // Members are asked for in a fixed order, count before items, whatever their order in the
    // text. In a row with two wrong types the readers may therefore name different ones: for
    // {"items":null,"count":"2"} this one asks for count first, while the stream meets items
    // first.
    page.count = root.optionalInteger(u"count"_s);
    page.items = root.requiredArray(u"items"_s).mapElements([](const JsonReader& element) {
        const JsonReader json = element.toObject();
        Item item;
        item.id = json.requiredInteger(u"id"_s);
        item.name = json.optionalString(u"name"_s);
        item.at = json.optionalDateTime(u"at"_s);
        item.link = json.optionalUrl(u"link"_s);
        item.flag = json.optionalBool(u"flag"_s);
        if (const std::optional<JsonReader> sizes = json.optionalArray(u"sizes"_s))
            item.sizes =
                sizes->mapElements([](const JsonReader& size) { return size.toInteger(); });
        return item;
    });
    return page;
}

/// "ok" or the error's message, so that two readings can be compared whole.
template <typename Read> QString outcome(Read read, Page* page = nullptr) {
    try {
        const Page result = read();
        // The page is written only after a reading has succeeded. After an error the caller's page
        // keeps its default state, so two failed readings also compare equal as pages. Exceptions
        // other than DecodingError pass through.
        if (page)
            *page = result;
        return u"ok"_s;
    } catch (const DecodingError& error) {
        return error.message();
    }
}

/// An item whose texts hold everything that could mislead a reader looking only for
/// brackets: quotes, escapes, brackets, and text outside ASCII.
QByteArray item(int id) {
    // The minutes are 10 + id % 50, which stays within 10 to 59 and so always has two digits. The
    // flag is false for ids divisible by 3.
    QByteArray text = R"({"id":)" + QByteArray::number(id) +
                      R"(,"name":"fix \"}]{[\\\" in ] part )" + QByteArray::number(id) +
                      R"( \u00e9 é 💡","at":"2024-05-01T10:)" + QByteArray::number(10 + id % 50) +
                      R"(:00Z","link":"https://example.com/)" + QByteArray::number(id) +
                      R"(","flag":)" + (id % 3 ? "true" : "false") + R"(,"sizes":[)" +
                      QByteArray::number(id % 7) + R"(,{"nested":[1,[2]]}]})";
    // Either branch takes the object out of sizes. Item 5 ends with "sizes":[5], while item 6 gets
    // "sizes":[6,8] and an unknown member "extra", whose nested lists hold a bracket inside a
    // string.
    if (id % 5 == 0) // sizes with an object in it fails; keep only plain lists in most items
        text.replace(R"(,{"nested":[1,[2]]}])", "]");
    else
        text.replace(R"(,{"nested":[1,[2]]}])", R"(,8],"extra":{"nested":[1,[2,{"a":"]"}]]})");
    return text;
}

/// A page with `count` items, large enough to be read in runs from about 1,500 on, each
/// item changed by `change` when given.
QByteArray largePage(int count, const std::function<QByteArray(int, QByteArray)>& change = {}) {
    QByteArray json = R"({"count":)" + QByteArray::number(count) + R"(,"items":[)";
    for (int i = 0; i < count; ++i) {
        // Separators alternate: a bare comma stands before odd items, and a comma with white space
        // and a line break around it before even ones. The missing comma row searches for the
        // second form in front of item 2000, so changing this would leave that row without its
        // fault.
        if (i > 0)
            json += i % 2 ? "," : " ,\n ";
        // The change gets the finished text of an item and may return any other text in its place,
        // even one that isn't an object.
        json += change ? change(i, item(i)) : item(i);
    }
    json += "]}";
    return json;
}

} // namespace

// The rows carry no expected result, as parsed() supplies it for each text.
void TestJsonStreamReader::sameOutcomeAsTheParsedDocument_data() {
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("all members") << QByteArray(
        R"({"count":2,"items":[{"id":1,"name":"a","at":"2024-05-01T10:00:00+02:00","link":"https://x.org/","flag":true,"sizes":[1,2]},{"id":2}]})");
    QTest::newRow("nulls read as absent") << QByteArray(
        R"({"count":null,"items":[{"id":1,"name":null,"at":null,"link":null,"flag":null}]})");
    QTest::newRow("unknown members passed over") << QByteArray(
        R"({"x":{"y":[1,2.5e3,"s",true,false,null,{}]},"items":[{"zz":[[]],"id":3}]})");
    QTest::newRow("white space everywhere")
        << QByteArray(" \n{ \"items\" :\t[ { \"id\" : 1 } , { \"id\":2 } ] }\r\n");
    // A fraction or exponent can still give a whole number: 3.0 is 3 and 1e3 is 1000. The rows
    // with 1.5 and 1e300 are the counterparts, one not whole and one beyond the range of qint64.
    QTest::newRow("integral forms") << QByteArray(R"({"items":[{"id":3.0},{"id":1e3},{"id":-0}]})");
    QTest::newRow("escaped member names")
        << QByteArray(R"({"\u0069tems":[{"i\u0064":1,"n\u00e4me":2}]})");

    QTest::newRow("empty document") << QByteArray("  ");
    QTest::newRow("top level array") << QByteArray("[]");
    QTest::newRow("top level string") << QByteArray(R"("items")");
    QTest::newRow("truncated") << QByteArray(R"({"items":[{"id":1},)");
    QTest::newRow("trailing comma") << QByteArray(R"({"items":[{"id":1},]})");
    QTest::newRow("text after the document") << QByteArray(R"({"items":[]} x)");
    QTest::newRow("bad literal in a skipped member")
        << QByteArray(R"({"items":[{"id":1}],"z":tru})");
    // The stream meets the wrong type first, yet has to report the syntax error behind it, because
    // parsed() never gets as far as the id. The next row asks the same for a missing member.
    QTest::newRow("syntax error after a type error")
        << QByteArray(R"({"items":[{"id":"1"}],"z":[1 2]})");
    QTest::newRow("missing member before a syntax error")
        << QByteArray(R"({"items":[{}],"z":"a\q"})");
    // These two are ordinary literals, not raw ones, so that real bytes reach the text: a bare
    // tab, which JSON forbids inside a string, and 0xC3, which opens a two-byte UTF-8 sequence
    // that 0x28 can't continue.
    QTest::newRow("control character") << QByteArray("{\"items\":[{\"id\":1,\"name\":\"a\tb\"}]}");
    QTest::newRow("invalid UTF-8") << QByteArray("{\"items\":[{\"id\":1,\"name\":\"\xC3\x28\"}]}");
    QTest::newRow("leading zero") << QByteArray(R"({"items":[{"id":01}]})");
    QTest::newRow("missing colon") << QByteArray(R"({"items" [{"id":1}]})");

    QTest::newRow("items missing") << QByteArray(R"({"count":1})");
    QTest::newRow("items null") << QByteArray(R"({"items":null})");
    QTest::newRow("items an object") << QByteArray(R"({"items":{}})");
    QTest::newRow("item null") << QByteArray(R"({"items":[{"id":1},null]})");
    QTest::newRow("id missing") << QByteArray(R"({"items":[{"id":1},{"name":"x"}]})");
    QTest::newRow("id as text") << QByteArray(R"({"items":[{"id":"7"}]})");
    QTest::newRow("id with a fraction") << QByteArray(R"({"items":[{"id":1.5}]})");
    QTest::newRow("id too large") << QByteArray(R"({"items":[{"id":1e300}]})");
    QTest::newRow("count as text") << QByteArray(R"({"count":"2","items":[]})");
    QTest::newRow("name a number") << QByteArray(R"({"items":[{"id":1,"name":5}]})");
    QTest::newRow("flag as text") << QByteArray(R"({"items":[{"id":1,"flag":"true"}]})");
    QTest::newRow("date without zone")
        << QByteArray(R"({"items":[{"id":1,"at":"2024-05-01T10:00:00"}]})");
    QTest::newRow("date with escapes")
        << QByteArray(R"({"items":[{"id":1,"at":"2024-05-01T10:00:00\u005a"}]})");
    QTest::newRow("relative address") << QByteArray(R"({"items":[{"id":1,"link":"/a/b"}]})");
    QTest::newRow("size as text") << QByteArray(R"({"items":[{"id":1,"sizes":[1,"2"]}]})");
    QTest::newRow("escaped name in the failing path")
        << QByteArray(R"({"items":[{"\u0069d":"x"}]})");

    // The brackets sit inside the root object, so a depth of 511 makes 512 levels in all and 512
    // makes 513.
    const auto nested = [](int depth) {
        return R"({"items":[],"deep":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
    };
    QTest::newRow("nested to the limit") << nested(511);
    QTest::newRow("nested past the limit") << nested(512);
}

void TestJsonStreamReader::sameOutcomeAsTheParsedDocument() {
    QFETCH(QByteArray, json);
    Page expected;
    Page actual;
    const QString parsedOutcome = outcome([&] { return parsed(json); }, &expected);
    QCOMPARE(outcome([&] { return streamed(json, ListReading::inOrder); }, &actual), parsedOutcome);
    // This matters for rows that read "ok", where the messages alone would hide a difference in
    // the values.
    QCOMPARE(actual, expected);
}

// The root path goes in front of the error's own path with a dot between them; without one the
// path starts at items.
void TestJsonStreamReader::rootPathPrefixesErrors() {
    QCOMPARE(outcome([] {
                 return streamed(R"({"items":[{"id":"x"}]})", ListReading::inOrder, u"reply"_s);
             }),
             u"reply.items[0].id: expected an integer, found a string"_s);
    QCOMPARE(
        outcome([] { return streamed(R"({"items":[{}]})", ListReading::inOrder, u"reply"_s); }),
        u"reply.items[0].id: missing (expected an integer)"_s);
}

// The second name is null, which must clear the "a" read before it rather than leave it standing.
void TestJsonStreamReader::duplicateMembersLastOneCounts() {
    const Page page =
        streamed(R"({"items":[{"id":1,"name":"a","id":2,"name":null}]})", ListReading::inOrder);
    QCOMPARE(page.items.size(), 1);
    QCOMPARE(page.items[0].id, 2);
    QCOMPARE(page.items[0].name, std::nullopt);
}

void TestJsonStreamReader::largeListReadInRunsAsInOrder() {
    // With a single pool thread the loop below couldn't be relied on to see two readers, so the
    // test fails here at once instead of after all its rounds.
    QVERIFY(QThreadPool::globalInstance()->maxThreadCount() >= 2);
    const QByteArray json = largePage(4000);
    QVERIFY(json.size() > 512 * 1024);
    const Page inOrder = streamed(json, ListReading::inOrder);
    QCOMPARE(inOrder.items.size(), 4000);
    QCOMPARE(inOrder.items[1234].name, u"fix \"}]{[\\\" in ] part 1234 é é 💡"_s);
    QCOMPARE(inOrder.items[1234].sizes, (QList<qint64>{1234 % 7, 8}));
    QCOMPARE(parsed(json), inOrder);

    // Read until the items kept have come from more than one thread, which only runs that
    // all succeed give (a failed run has the list read again here, in order). On a busy
    // machine the pool's threads may join late, so allow many rounds.
    QMutex mutex;
    QHash<qint64, QThread*> readers;
    const auto noteReader = [&](JsonStreamReader& json) {
        // The item is read before the lock is taken, so threads wait for each other only while
        // noting themselves. Ids are unique in the page, and insert replaces an entry, so an item
        // read twice keeps only its last thread.
        Item item = itemFrom(json);
        const QMutexLocker locker(&mutex);
        readers.insert(item.id, QThread::currentThread());
        return item;
    };
    QSet<QThread*> threads;
    for (int round = 0; round < 500 && threads.size() < 2; ++round) {
        readers.clear();
        const Page inRuns = JsonStreamReader::decode(json, [&](JsonStreamReader& root) {
            Page page;
            root.readObject([&](QByteArrayView name) {
                if (isName(name, "count"))
                    page.count = root.readOptionalInteger();
                else if (isName(name, "items"))
                    page.items = root.readLargeList(noteReader);
            });
            return page;
        });
        QCOMPARE(inRuns, inOrder);
        // The table is read without the mutex, which relies on decode returning only after the
        // last call of noteReader has ended.
        const QList<QThread*> lastReaders = readers.values();
        // The set is replaced in each round, not added to: two threads must have shared the same
        // reading, not merely taken turns over several.
        threads = QSet<QThread*>(lastReaders.cbegin(), lastReaders.cend());
    }
    QCOMPARE_GE(threads.size(), 2);
}

void TestJsonStreamReader::largeListOutcomeAsInOrder_data() {
    QTest::addColumn<QByteArray>("json");
    // A null string marks a syntax error, for which the test takes the message from parsed().
    QTest::addColumn<QString>("expected"); // the message, or "ok"

    QTest::newRow("mistyped member deep in the list") << largePage(3000, [](int i,
                                                                            QByteArray text) {
        return i == 2345 ? text.replace(R"({"id":2345)", R"({"id":"2345")") : text;
    }) << u"items[2345].id: expected an integer, found a string"_s;
    QTest::newRow("two faults: the first one counts") << largePage(3000, [](int i,
                                                                            QByteArray text) {
        // The text stays valid JSON: "flag":true becomes "flag":"x","f":true, with the old value
        // moved to an unknown member. Item 300 has to be named even if the run holding item 2900
        // fails sooner.
        if (i == 2900 || i == 300)
            text.replace(R"("flag":)", R"("flag":"x","f":)");
        return text;
    }) << u"items[300].flag: expected a Boolean, found a string"_s;
    QTest::newRow("null element read in order")
        << largePage(3000, [](int i, QByteArray text) { return i == 1500 ? "null" : text; })
        << u"items[1500]: expected an object, found null"_s;
    QTest::newRow("number element")
        << largePage(3000, [](int i, QByteArray text) { return i == 10 ? "5" : text; })
        << u"items[10]: expected an object, found a number"_s;
    QTest::newRow("missing comma between elements")
        << largePage(3000).replace(" ,\n {\"id\":2000,", " \n {\"id\":2000,")
        << QString(); // a syntax error: the parsed document's message
    QTest::newRow("unbalanced bracket in an element") << largePage(3000, [](int i,
                                                                            QByteArray text) {
        // Item 2500 becomes "sizes":[[1]}, so a brace arrives while a list is still open.
        return i == 2500 ? text.replace(R"("sizes":[)", R"("sizes":[[)") : text;
    }) << QString();
    QTest::newRow("unterminated string in an element") << largePage(3000, [](int i,
                                                                             QByteArray text) {
        // Three added quotes make two empty strings followed by bare text. The quote that ended
        // the link now opens a string, and the comma after it falls inside.
        return i == 700 ? text.replace(R"("link":")", R"("link":")"
                                                      "\"\"\"")
                        : text;
    }) << QString();
    QTest::newRow("document cut inside the list") << largePage(3000).left(500000) << QString();
    // The last two characters, "]}", give way to "}}", so the depth of nesting still adds up and
    // only the kind of bracket is wrong.
    QTest::newRow("closed with a brace") << largePage(3000).chopped(2) + "}}" << QString();
    QTest::newRow("text after the list") << largePage(3000) + "x" << QString();
    QTest::newRow("quotes escaped in every way") << largePage(3000, [](int i, QByteArray text) {
        // Odd items get five backslashes and a quote, which is two escaped backslashes and an
        // escaped quote; even items get one escaped backslash. The string goes on in both cases,
        // so whether a quote ends it depends on the number of backslashes before it, not just on
        // the last one.
        return text.replace(R"("name":")", i % 2 ? R"("name":"\\\\\")" : R"("name":"\\)");
    }) << u"ok"_s;
}

void TestJsonStreamReader::largeListOutcomeAsInOrder() {
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    Page inOrder;
    Page inRuns;
    const QString orderOutcome =
        outcome([&] { return streamed(json, ListReading::inOrder); }, &inOrder);
    const QString syntaxOutcome = outcome([&] { return parsed(json); });
    QCOMPARE(orderOutcome, expected.isNull() ? syntaxOutcome : expected);
    // Guards the rows without a message of their own: if an altered text turned out to be valid,
    // or failed for its types, both readers could still agree and the row would prove nothing
    // about syntax.
    QVERIFY2(!expected.isNull() || orderOutcome.startsWith(u"not valid JSON"_s),
             qPrintable(orderOutcome));
    QCOMPARE(outcome([&] { return streamed(json, ListReading::inRuns); }, &inRuns), orderOutcome);
    QCOMPARE(inRuns, inOrder);
}
#endif

// A main function with a QCoreApplication is enough, as nothing here needs a GUI. The moc output
// is included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestJsonStreamReader)
#include "tst_json_stream_reader.moc"
