#pragma once

#include "pull_request_model/JsonDecoding.h"
#include "pull_request_model/JsonScanner.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <QUrl>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// Strict, single-pass reading of a JSON document straight into records, for replies large
/// enough that building JsonReader's parsed document first would cost more than reading
/// them (search pages of a few megabytes). A reader is a cursor on the document: each read
/// consumes the value at the cursor and either returns it or throws DecodingError naming its
/// path, with JsonReader's messages. Syntax is checked exactly as JsonReader::parse() checks
/// it, and a syntax error anywhere in the document is the error given, whichever read failed
/// first. Values come in document order; a member seen twice is read twice, so the last one
/// counts, but each must have the expected type.
///
///     const Totals totals = JsonStreamReader::decode(bytes, [](JsonStreamReader& json) {
///         Totals totals;
///         json.readObject([&](QByteArrayView name) {
///             if (isName(name, "total"))
///                 totals.total = json.readInteger();
///         }); // members not read are checked and passed over
///         return totals;
///     });
class JsonStreamReader {
public:
    enum class Kind : quint8 { null, boolean, number, string, array, object };

    /// Reads the whole document `json` (an object or an array at the top) with
    /// `read(JsonStreamReader&)`, which reads the top value; paths start with `rootPath`.
    template <typename Read>
    static auto decode(QByteArrayView json, Read read, QString rootPath = {})
        -> decltype(read(std::declval<JsonStreamReader&>()));

    JsonStreamReader(const JsonStreamReader&) = delete;
    JsonStreamReader& operator=(const JsonStreamReader&) = delete;
    ~JsonStreamReader();

    /// The kind of the value at the cursor, which is not consumed.
    Kind kind() const;
    /// Consumes a null at the cursor; false, consuming nothing, for any other value.
    bool skipNull();
    /// Checks and passes over the value at the cursor.
    void skip();
    /// Where the cursor is, e.g. "data.search.nodes[3].title"; built on each call.
    QString path() const;

    // Typed reads of the value at the cursor. The optional ones read null as no value.
    QString readString();
    std::optional<QString> readOptionalString();
    bool readBool();
    std::optional<bool> readOptionalBool();
    /// As JsonReader::toInteger(): an integral value that fits in 64 bits.
    qint64 readInteger();
    std::optional<qint64> readOptionalInteger();
    /// As JsonReader::toUrl(): a string holding a valid, absolute address.
    QUrl readUrl();
    std::optional<QUrl> readOptionalUrl();
    /// As JsonReader::toDateTime(): an RFC 3339 date-time string, in UTC.
    QDateTime readDateTime();
    std::optional<QDateTime> readOptionalDateTime();

    /// Reads an object: `member(QByteArrayView name)` is called with each member's name (UTF-8)
    /// and the cursor on its value, which it may read; a value it leaves is passed over.
    template <typename Member> void readObject(Member&& member);
    /// Reads an array, each element with `read(JsonStreamReader&)`, into a list.
    template <typename Read>
    auto readList(Read&& read) -> QList<decltype(read(std::declval<JsonStreamReader&>()))>;
    /// As readList(), for an array that may run to megabytes, such as a reply's list of
    /// records: when it is large and its elements are objects or arrays, they are read in
    /// runs on the global thread pool as well as on this thread, so `read` must be safe to
    /// run on several threads at once. The result and any error are readList()'s: should a
    /// run fail, the array is read again in order, and that reading decides.
    template <typename Read>
    auto readLargeList(Read&& read) -> QList<decltype(read(std::declval<JsonStreamReader&>()))>;

    /// Throws DecodingError at the cursor's path.
    [[noreturn]] void fail(const QString& reason) const;
    /// For a required member `name` that the object just read lacked: throws DecodingError
    /// at the member's path, "missing (expected <expected>)".
    [[noreturn]] void failMissing(QLatin1StringView name, const char* expected) const;

private:
    /// Where one element of an array lies in the document: [begin, end).
    struct Span {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    /// Elements of a large array that one thread reads in a row.
    struct Run {
        qsizetype firstIndex = 0;
        std::vector<Span> elements;
    };
    /// Reads one run with a reader of its own.
    using RunReader = void (*)(void* context, JsonStreamReader& reader, int run, const Run& span);

    struct Frame {
        bool inArray = false;
        qint32 count = 0;      // members or elements begun so far
        qint32 nameLength = 0; // of the member being read, in UTF-8 bytes
        const char* nameData = nullptr;
        bool nameDecoded = false; // nameData points into decodedName
        std::string decodedName;  // a member name with escapes, decoded
    };

    JsonStreamReader(QByteArrayView json, QString rootPath);
    struct RunTag {};
    /// A reader on `parent`'s document, for one run of the array at its cursor.
    JsonStreamReader(const JsonStreamReader& parent, RunTag);

    /// How many runs the array at the cursor may be read in: 0 when it is too small to be
    /// worth it.
    int mostRuns() const;
    /// Reads the array at the cursor in runs (at most `most`), found as the array is passed
    /// over and read on the pool's threads, then on this one too, with `readRun`. On success
    /// the cursor is past the array and `runCount` says how many runs there were; false, the
    /// cursor left, when an element is not an object or an array or a run failed.
    bool readInRuns(RunReader readRun, void* context, int most, int& runCount);
    /// Puts a run's reader on element `index` of the array.
    void beginElement(const Span& span, qsizetype index);
    /// Whether a run's reader has just read the whole element.
    bool endedElement(const Span& span) const;

    void start();
    void finish();
    /// After a failed read: throws the document's first syntax error, if it has one.
    void checkSyntax() const;

    void enter(bool array);
    void repointDecodedNames();
    void leave();
    /// The next member's name, the cursor on its value; a null view after the last one.
    QByteArrayView nextMember();
    bool nextElement();
    /// Steps over the separator before the next member or element of the innermost
    /// container, whose closing bracket is `close`; false, past the bracket, after the last.
    bool nextEntry(char close);
    const char* position() const { return m_scanner.m_at; }
    void parseText(qint32& offset, qint32& length, quint8& flags);
    QString text(qint32 offset, qint32 length, quint8 flags) const;
    [[noreturn]] void failType(const char* expected) const;

    QByteArrayView m_json;
    std::unique_ptr<char[]> m_bytes; // a copy of the document with padding (the top reader's)
    std::u16string m_pool;           // the text just read, when it had escapes
    JsonScanner m_scanner;
    std::vector<Frame> m_frames;
    int m_depth = 0;
    QString m_rootPath;
};

template <typename Read>
auto JsonStreamReader::decode(QByteArrayView json, Read read, QString rootPath)
    -> decltype(read(std::declval<JsonStreamReader&>())) {
    JsonStreamReader reader(json, std::move(rootPath));
    try {
        reader.start();
        auto result = read(reader);
        reader.finish();
        return result;
    } catch (const DecodingError&) {
        reader.checkSyntax();
        throw;
    }
}

template <typename Member> void JsonStreamReader::readObject(Member&& member) {
    if (kind() != Kind::object)
        failType("an object");
    enter(false);
    for (QByteArrayView name = nextMember(); name.data(); name = nextMember()) {
        const char* before = position();
        member(name);
        if (position() == before)
            skip();
    }
    leave();
}

template <typename Read>
auto JsonStreamReader::readList(Read&& read)
    -> QList<decltype(read(std::declval<JsonStreamReader&>()))> {
    if (kind() != Kind::array)
        failType("an array");
    QList<decltype(read(std::declval<JsonStreamReader&>()))> result;
    enter(true);
    while (nextElement()) {
        const char* before = position();
        result.append(read(*this));
        if (position() == before)
            skip();
    }
    leave();
    return result;
}

template <typename Read>
auto JsonStreamReader::readLargeList(Read&& read)
    -> QList<decltype(read(std::declval<JsonStreamReader&>()))> {
    using Element = decltype(read(std::declval<JsonStreamReader&>()));
    if (kind() != Kind::array)
        failType("an array");
    const int most = mostRuns();
    if (most == 0)
        return readList(read);
    struct Context {
        Read& read;
        std::vector<QList<Element>> runs;
    } context{read, std::vector<QList<Element>>(std::size_t(most))};
    const RunReader readRun = [](void* opaque, JsonStreamReader& reader, int run, const Run& span) {
        Context& context = *static_cast<Context*>(opaque);
        QList<Element>& elements = context.runs[std::size_t(run)];
        elements.reserve(qsizetype(span.elements.size()));
        for (std::size_t i = 0; i < span.elements.size(); ++i) {
            reader.beginElement(span.elements[i], span.firstIndex + qsizetype(i));
            elements.append(context.read(reader));
            if (!reader.endedElement(span.elements[i]))
                reader.fail(QStringLiteral("not where the element ends"));
        }
    };
    int runCount = 0;
    if (!readInRuns(readRun, &context, most, runCount))
        return readList(read);
    qsizetype count = 0;
    for (int run = 0; run < runCount; ++run)
        count += context.runs[std::size_t(run)].size();
    QList<Element> result;
    result.reserve(count);
    for (int run = 0; run < runCount; ++run)
        result.append(std::move(context.runs[std::size_t(run)]));
    return result;
}

inline JsonStreamReader::Kind JsonStreamReader::kind() const {
    switch (*m_scanner.m_at) {
    case '{':
        return Kind::object;
    case '[':
        return Kind::array;
    case '"':
        return Kind::string;
    case 't':
    case 'f':
        return Kind::boolean;
    case 'n':
        return Kind::null;
    default:
        // Anything else fails as a number would.
        return Kind::number;
    }
}

inline bool JsonStreamReader::skipNull() {
    if (*m_scanner.m_at != 'n')
        return false;
    if (!m_scanner.consumeWord("null", 4))
        m_scanner.fail("invalid literal");
    return true;
}

/// Whether a member name given to readObject() is `literal`.
template <qsizetype size> bool isName(QByteArrayView name, const char (&literal)[size]) {
    return name.size() == size - 1 && std::memcmp(name.data(), literal, size - 1) == 0;
}
