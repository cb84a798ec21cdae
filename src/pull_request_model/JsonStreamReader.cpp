/*
 * Walks a JSON document once from front to back, handing out values as the caller asks for them
 * instead of building a tree. The calls go in document order: start, enter, then nextMember or
 * nextElement before each value, which must be read or skipped before the next such call, then
 * leave, and finish at the end. They all move one scanner cursor, and a stack of frames records
 * the open containers so that path() can name the current value. Grammar errors come from the
 * scanner with a byte offset and no path; values of the wrong type or form are reported with their
 * path.
 */
#include "pull_request_model/JsonStreamReader.h"

#include "pull_request_model/JsonDateText.h"
#include "pull_request_model/JsonScanner.h"

#include <cstring>

using namespace Qt::StringLiterals;

// The input is copied because the scanner needs zeroed, readable bytes after its end, which the
// caller's view does not promise. m_scanner keeps pointers into m_bytes and a reference to m_pool.
JsonStreamReader::JsonStreamReader(QByteArrayView json, QString rootPath)
    : m_json(json)
    , m_bytes(new char[std::size_t(json.size() + JsonScanner::padding)])
    , m_scanner(QByteArrayView(m_bytes.get(), json.size()), m_pool)
    , m_rootPath(std::move(rootPath)) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!json.isEmpty())
        std::memcpy(m_bytes.get(), json.data(), std::size_t(json.size()));
    // The zeros stop skipSpace and the eight-byte string scan at the end, and let the cursor be
    // dereferenced there.
    std::memset(m_bytes.get() + json.size(), 0, JsonScanner::padding);
    // Must not be empty, since enter() grows the stack by doubling. From 16, five doublings reach
    // the depth limit of 512.
    m_frames.resize(16);
}

JsonStreamReader::~JsonStreamReader() = default;

void JsonStreamReader::start() {
    JsonScanner& scanner = m_scanner;
    scanner.skipSpace();
    if (scanner.m_at == scanner.m_end)
        scanner.fail("empty document");
    // The bracket is only looked at here; enter() steps over it.
    if (*scanner.m_at != '{' && *scanner.m_at != '[')
        scanner.fail("expected an object or an array at the top");
}

void JsonStreamReader::finish() {
    JsonScanner& scanner = m_scanner;
    scanner.skipSpace();
    if (scanner.m_at != scanner.m_end)
        scanner.fail("unexpected text after the document");
}

void JsonStreamReader::checkSyntax() const {
    // The parsed document's reader checks the same grammar and names the first fault the
    // same way; it throws only when there is one.
    JsonReader::parse(m_json);
}

// Skipped values are still checked in full, escapes and UTF-8 included. The recursion is bounded
// by the depth limit in enter().
void JsonStreamReader::skip() {
    JsonScanner& scanner = m_scanner;
    if (scanner.m_at == scanner.m_end)
        scanner.fail("unexpected end");
    switch (*scanner.m_at) {
    case '{':
        enter(false);
        // The end is a null data pointer, not an empty view: the member name "" has length 0 but
        // non-null data.
        for (QByteArrayView name = nextMember(); name.data(); name = nextMember())
            skip();
        leave();
        return;
    case '[':
        enter(true);
        while (nextElement())
            skip();
        leave();
        return;
    case '"': {
        qint32 offset = 0;
        qint32 length = 0;
        quint8 flags = 0;
        parseText(offset, length, flags);
        return;
    }
    case 't':
        if (!scanner.consumeWord("true", 4))
            scanner.fail("invalid literal");
        return;
    case 'f':
        if (!scanner.consumeWord("false", 5))
            scanner.fail("invalid literal");
        return;
    case 'n':
        if (!scanner.consumeWord("null", 4))
            scanner.fail("invalid literal");
        return;
    // Anything else goes to the number parser, which rejects a character that cannot begin a
    // number, such as the ']' in "[1,]".
    default: {
        JsonNumber number;
        scanner.parseNumber(number);
        return;
    }
    }
}

// The offset counts from the start of the pool for wide text and from the start of the document
// otherwise, so it means nothing without the flags. Wide text must be used or copied before the
// next call, which clears the pool.
void JsonStreamReader::parseText(qint32& offset, qint32& length, quint8& flags) {
    // The pool holds only the text just read.
    m_pool.clear();
    m_scanner.parseString(offset, length, flags);
}

QString JsonStreamReader::text(qint32 offset, qint32 length, quint8 flags) const {
    if (flags & wideText)
        return QString(reinterpret_cast<const QChar*>(m_pool.data() + offset), length);
    return jsonSourceText(m_scanner.m_begin + offset, length, flags & asciiText);
}

void JsonStreamReader::enter(bool array) {
    JsonScanner& scanner = m_scanner;
    if (m_depth + 1 > JsonScanner::maximumDepth)
        scanner.fail("nested too deeply");
    if (std::size_t(m_depth) == m_frames.size()) {
        m_frames.resize(m_frames.size() * 2);
        // Growing moves the frames, so pointers into their own decodedName strings may dangle.
        // Names that point into m_bytes are unaffected.
        repointDecodedNames();
    }
    Frame& frame = m_frames[std::size_t(m_depth++)];
    frame.inArray = array;
    frame.count = 0;
    ++scanner.m_at; // '{' or '['
}

void JsonStreamReader::repointDecodedNames() {
    // Moving a short std::string moves its characters too.
    for (Frame& frame : m_frames) {
        if (frame.nameDecoded)
            frame.nameData = frame.decodedName.data();
    }
}

// The frame stays in the stack with its old contents; enter() resets its count when that depth is
// used again.
void JsonStreamReader::leave() {
    --m_depth;
}

// Inline: it runs for every member and element of the document.
inline bool JsonStreamReader::nextEntry(char close) {
    JsonScanner& scanner = m_scanner;
    scanner.skipSpace();
    // No comma is expected before the first entry. Input that ends there, or after a comma, is
    // left for nextMember and nextElement to report.
    const bool first = m_frames[std::size_t(m_depth - 1)].count == 0;
    if (!first && scanner.m_at == scanner.m_end)
        scanner.fail(close == '}' ? "unterminated object" : "unterminated array");
    if (*scanner.m_at == close) {
        ++scanner.m_at;
        return false;
    }
    if (first)
        return true;
    if (*scanner.m_at != ',')
        scanner.fail(close == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
    ++scanner.m_at;
    scanner.skipSpace();
    return true;
}

// Leaves the cursor on the member's value. The view of a decoded name lasts only until its frame
// decodes another name or the stack grows.
QByteArrayView JsonStreamReader::nextMember() {
    if (!nextEntry('}'))
        return {};
    JsonScanner& scanner = m_scanner;
    Frame& frame = m_frames[std::size_t(m_depth - 1)];
    if (scanner.m_at == scanner.m_end || *scanner.m_at != '"')
        scanner.fail("expected a member name");
    qint32 offset = 0;
    qint32 length = 0;
    quint8 flags = 0;
    parseText(offset, length, flags);
    const char* data = scanner.m_begin + offset;
    if (flags & wideText) {
        frame.decodedName =
            QString(reinterpret_cast<const QChar*>(m_pool.data() + offset), length).toStdString();
        data = frame.decodedName.data();
        length = qint32(frame.decodedName.size());
    }
    frame.nameDecoded = flags & wideText;
    // Kept apart rather than as one view: a view written and read back at once stalls.
    frame.nameData = data;
    frame.nameLength = length;
    ++frame.count;
    scanner.skipSpace();
    if (scanner.m_at == scanner.m_end || *scanner.m_at != ':')
        scanner.fail("expected ':'");
    ++scanner.m_at;
    scanner.skipSpace();
    return QByteArrayView(data, length);
}

bool JsonStreamReader::nextElement() {
    if (!nextEntry(']'))
        return false;
    if (m_scanner.m_at == m_scanner.m_end)
        m_scanner.fail("unexpected end");
    // Counted before the element is read, so path() shows count - 1: the first element is [0].
    ++m_frames[std::size_t(m_depth - 1)].count;
    return true;
}

QString JsonStreamReader::path() const {
    QString path = m_rootPath;
    for (int i = 0; i < m_depth; ++i) {
        const Frame& frame = m_frames[std::size_t(i)];
        // Nothing has been reached in this container yet, so the path names the container itself.
        if (frame.count == 0)
            break;
        if (frame.inArray) {
            path += u'[' + QString::number(frame.count - 1) + u']';
            continue;
        }
        if (!path.isEmpty())
            path += u'.';
        path += QString::fromUtf8(frame.nameData, frame.nameLength);
    }
    return path;
}

void JsonStreamReader::fail(const QString& reason) const {
    throw DecodingError(path(), reason);
}

// The object must already have been left; otherwise path() would end in its last member and the
// missing name would be appended to that.
void JsonStreamReader::failMissing(QLatin1StringView name, const char* expected) const {
    QString memberPath = path();
    if (!memberPath.isEmpty())
        memberPath += u'.';
    memberPath += name;
    throw DecodingError(memberPath, u"missing (expected %1)"_s.arg(QLatin1StringView(expected)));
}

void JsonStreamReader::failType(const char* expected) const {
    // Indexed by the value of Kind, so the order must match its enumerators.
    static constexpr const char* names[] = {"null",     "a Boolean", "a number",
                                            "a string", "an array",  "an object"};
    fail(u"expected %1, found %2"_s.arg(QLatin1StringView(expected),
                                        QLatin1StringView(names[int(kind())])));
}

QString JsonStreamReader::readString() {
    if (kind() != Kind::string)
        failType("a string");
    qint32 offset = 0;
    qint32 length = 0;
    quint8 flags = 0;
    parseText(offset, length, flags);
    return text(offset, length, flags);
}

std::optional<QString> JsonStreamReader::readOptionalString() {
    if (skipNull())
        return std::nullopt;
    return readString();
}

bool JsonStreamReader::readBool() {
    if (kind() != Kind::boolean)
        failType("a Boolean");
    if (m_scanner.consumeWord("true", 4))
        return true;
    if (!m_scanner.consumeWord("false", 5))
        m_scanner.fail("invalid literal");
    return false;
}

std::optional<bool> JsonStreamReader::readOptionalBool() {
    if (skipNull())
        return std::nullopt;
    return readBool();
}

qint64 JsonStreamReader::readInteger() {
    if (kind() != Kind::number)
        failType("an integer");
    JsonNumber number;
    m_scanner.parseNumber(number);
    qint64 integer = 0;
    // "3.0" and "1e3" pass as 3 and 1000; 1.5 and 1e300 fail. A failing number was not stored as
    // an integer, so number.number holds the value to report.
    if (!jsonIntegerValue(number, integer))
        fail(u"expected an integer, found %1"_s.arg(number.number));
    return integer;
}

std::optional<qint64> JsonStreamReader::readOptionalInteger() {
    if (skipNull())
        return std::nullopt;
    return readInteger();
}

QUrl JsonStreamReader::readUrl() {
    const QString address = readString();
    const QUrl url(address, QUrl::StrictMode);
    // A relative address such as "/a/b" can be valid for QUrl, hence the second test.
    if (!url.isValid() || url.isRelative())
        fail(u"not a valid absolute address: \"%1\""_s.arg(address));
    return url;
}

std::optional<QUrl> JsonStreamReader::readOptionalUrl() {
    if (skipNull())
        return std::nullopt;
    return readUrl();
}

QDateTime JsonStreamReader::readDateTime() {
    if (kind() != Kind::string)
        failType("a date-time string");
    qint32 offset = 0;
    qint32 length = 0;
    quint8 flags = 0;
    parseText(offset, length, flags);
    std::optional<QDateTime> dateTime;
    // Plain ASCII is parsed straight from the document's bytes, without making a QString.
    if (flags == asciiText)
        dateTime = parseJsonDate(QLatin1StringView(m_scanner.m_begin + offset, length));
    else
        dateTime = parseJsonDate(text(offset, length, flags));
    // No other text has been read since, so the offset still holds for the message.
    if (!dateTime)
        fail(u"not an RFC 3339 date-time: \"%1\""_s.arg(text(offset, length, flags)));
    return *dateTime;
}

std::optional<QDateTime> JsonStreamReader::readOptionalDateTime() {
    if (skipNull())
        return std::nullopt;
    return readDateTime();
}
