#include "pull_request_model/JsonDecoding.h"

#include "pull_request_model/JsonDateText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>

#include <simdjson.h>

#include <bit>
#include <cmath>
#include <string_view>

using namespace Qt::StringLiterals;
namespace dom = simdjson::dom;

/// One parsed document: simdjson's tape and texts, which every handle points into.
struct JsonDocument {
    dom::document tape;
    /// The value that paths start from.
    JsonReader::Handle root{};
    QString rootPath;
    /// Short texts repeat throughout a reply (kinds, states, names of checks and people):
    /// each is made once and shared, keyed by its bytes in the tape's texts.
    mutable QHash<QByteArrayView, QString> shortTexts;

    QString text(std::string_view utf8) const;
};

QString JsonDocument::text(std::string_view utf8) const {
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    if (bytes.size() > 32)
        return QString::fromUtf8(bytes);
    auto known = shortTexts.constFind(bytes);
    if (known == shortTexts.constEnd())
        known = shortTexts.insert(bytes, QString::fromUtf8(bytes));
    return *known;
}

namespace {

static_assert(sizeof(dom::element) == sizeof(JsonReader::Handle) &&
              std::is_trivially_copyable_v<dom::element>);

dom::element elementOf(const JsonReader::Handle& handle) {
    return std::bit_cast<dom::element>(handle);
}

JsonReader::Handle handleOf(dom::element element) {
    return std::bit_cast<JsonReader::Handle>(element);
}

dom::object objectOf(dom::element element) {
    return element.get_object().value_unsafe();
}

dom::array arrayOf(dom::element element) {
    return element.get_array().value_unsafe();
}

QString textOf(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

[[noreturn]] void failDocument(const QString& reason) {
    throw DecodingError(QString(), u"not valid JSON: "_s + reason);
}

/// Parses `json`, which is followed by at least `room` bytes that may be read: with enough of
/// them, simdjson reads the bytes where they are instead of copying them first.
std::shared_ptr<JsonDocument> parsed(QByteArrayView json, qsizetype room, QString rootPath) {
    if (json.isEmpty())
        failDocument(QLatin1StringView(simdjson::error_message(simdjson::EMPTY)));
    // A parser for this document alone: its working buffers (about 4 bytes per byte read) go
    // with it instead of staying with the thread after the largest reply it has read, and
    // making them again costs nothing measurable beside the parse. The document keeps its tape.
    dom::parser parser;
    auto document = std::make_shared<JsonDocument>();
    dom::element root;
    const bool copy = room < qsizetype(simdjson::SIMDJSON_PADDING);
    const simdjson::error_code error =
        parser.parse_into_document(document->tape, json.data(), std::size_t(json.size()), copy)
            .get(root);
    if (error != simdjson::SUCCESS)
        failDocument(QLatin1StringView(simdjson::error_message(error)));
    if (!root.is_object() && !root.is_array())
        failDocument(u"expected an object or an array at the top"_s);
    document->root = handleOf(root);
    document->rootPath = std::move(rootPath);
    return document;
}

QString typeName(dom::element value) {
    switch (value.type()) {
    case dom::element_type::ARRAY:
        return u"an array"_s;
    case dom::element_type::OBJECT:
        return u"an object"_s;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return u"a number"_s;
    case dom::element_type::STRING:
        return u"a string"_s;
    case dom::element_type::BOOL:
        return u"a Boolean"_s;
    case dom::element_type::NULL_VALUE:
        return u"null"_s;
    }
    return u"missing"_s;
}

QString joined(const QString& path, const QString& name) {
    return path.isEmpty() ? name : path + u'.' + name;
}

/// Appends to `path` the way from `from` down to `target`; false, leaving `path` as it was,
/// when `target` is not within `from`. Paths are needed only for errors, so they are found
/// when asked for rather than kept while reading.
bool appendPath(dom::element from, const JsonReader::Handle& target, QString& path) {
    if (handleOf(from) == target)
        return true;
    const qsizetype length = path.size();
    if (from.is_object()) {
        for (const dom::key_value_pair member : objectOf(from)) {
            path = joined(path, textOf(member.key));
            if (appendPath(member.value, target, path))
                return true;
            path.truncate(length);
        }
    } else if (from.is_array()) {
        qsizetype index = 0;
        for (const dom::element element : arrayOf(from)) {
            path += u'[' + QString::number(index++) + u']';
            if (appendPath(element, target, path))
                return true;
            path.truncate(length);
        }
    }
    return false;
}

/// A member name in UTF-8, kept on the stack for the usual short ASCII names.
class Utf8Name {
public:
    explicit Utf8Name(QStringView name) {
        for (const QChar c : name) {
            if (c.unicode() >= 0x80) {
                const QByteArray utf8 = name.toUtf8();
                m_bytes.clear();
                m_bytes.append(utf8.constData(), utf8.size());
                return;
            }
            m_bytes.append(char(c.unicode()));
        }
    }
    std::string_view view() const { return {m_bytes.constData(), std::size_t(m_bytes.size())}; }

private:
    QVarLengthArray<char, 64> m_bytes;
};

} // namespace

// The text for what() is built here, since what() is noexcept and returns a pointer into it.
// message() reads m_path and m_reason, so both must stay declared before m_utf8.
DecodingError::DecodingError(QString path, QString reason)
    : m_path(std::move(path))
    , m_reason(std::move(reason))
    , m_utf8(message().toUtf8()) {}

QString DecodingError::message() const {
    if (m_path.isEmpty())
        return m_reason;
    return m_path + u": "_s + m_reason;
}

JsonReader::JsonReader(std::shared_ptr<const JsonDocument> document)
    : m_document(std::move(document)) {}

// Called for every value read: defined here, before its uses, to be inlined.
inline void JsonReader::point(const Handle& value) {
    m_value = value;
    m_presence = elementOf(value).is_null() ? Presence::null : Presence::value;
}

inline void JsonReader::requireObject() const {
    if (m_presence == Presence::missing || !elementOf(m_value).is_object()) [[unlikely]]
        failType("an object");
}

inline void JsonReader::requireArray() const {
    if (m_presence == Presence::missing || !elementOf(m_value).is_array()) [[unlikely]]
        failType("an array");
}

JsonReader JsonReader::parse(QByteArrayView json, QString rootPath) {
    return onRoot(parsed(json, 0, std::move(rootPath)));
}

JsonReader JsonReader::parseBytes(QByteArray json, QString rootPath) {
    // The array's free space after its bytes belongs to its allocation, so it may be read;
    // data_ptr() of this copy, which shares the bytes, takes nothing from the caller's array.
    const qsizetype room = json.data_ptr().freeSpaceAtEnd();
    return onRoot(parsed(json, room, std::move(rootPath)));
}

JsonReader JsonReader::onRoot(std::shared_ptr<JsonDocument> document) {
    JsonReader root(document);
    root.point(document->root);
    return root;
}

JsonReader::JsonReader(const QJsonValue& value, QString rootPath) {
    if (value.isUndefined()) {
        auto document = std::make_shared<JsonDocument>();
        document->rootPath = std::move(rootPath);
        m_document = std::move(document);
        return;
    }
    // Qt's documents hold only objects and arrays: the value goes in as an array's element,
    // which is then the root.
    std::shared_ptr<JsonDocument> document = parsed(
        QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact), 0, std::move(rootPath));
    document->root = handleOf(arrayOf(elementOf(document->root)).at(0).value_unsafe());
    point(document->root);
    m_document = std::move(document);
}

JsonReader JsonReader::borrowed(const Handle& value) const {
    // Aliasing an empty owner: copying this pointer counts no references.
    JsonReader reader(std::shared_ptr<const JsonDocument>(std::shared_ptr<const JsonDocument>(),
                                                          m_document.get()));
    reader.point(value);
    return reader;
}

QString JsonReader::path() const {
    const bool missing = m_presence == Presence::missing;
    if (missing && m_missingName.isNull() && m_missingLiteral.isNull())
        return m_document->rootPath;
    QString path = m_document->rootPath;
    appendPath(elementOf(m_document->root), m_value, path);
    if (!missing)
        return path;
    return joined(path, m_missingName.isNull() ? QString(m_missingLiteral) : m_missingName);
}

void JsonReader::fail(const QString& reason) const {
    throw DecodingError(path(), reason);
}

void JsonReader::failType(const char* expected) const {
    if (m_presence == Presence::missing)
        fail(u"missing (expected %1)"_s.arg(QLatin1StringView(expected)));
    fail(u"expected %1, found %2"_s.arg(QLatin1StringView(expected), typeName(elementOf(m_value))));
}

void JsonReader::failMissing(QStringView name, const char* expected) const {
    member(name).failType(expected);
}

std::optional<JsonReader::Handle> JsonReader::find(QStringView name) const {
    requireObject();
    const Utf8Name wanted(name);
    std::optional<Handle> found;
    const dom::object object = objectOf(elementOf(m_value));
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member.key_equals(wanted.view()))
            found = handleOf(member.value());
    }
    return found;
}

void JsonReader::findMembers(const QLatin1StringView* names, std::size_t count,
                             std::optional<Handle>* values) const {
    requireObject();
    // Members mostly come in the order they are asked for (the writer's): each search
    // starts after the name found last.
    std::size_t next = 0;
    for (const dom::key_value_pair member : objectOf(elementOf(m_value))) {
        const std::string_view key = member.key;
        for (std::size_t tried = 0; tried < count; ++tried) {
            const std::size_t i = (next + tried) % count;
            const QLatin1StringView name = names[i];
            if (std::size_t(name.size()) == key.size() &&
                std::memcmp(key.data(), name.data(), key.size()) == 0) {
                values[i] = handleOf(member.value);
                next = i + 1;
                break;
            }
        }
    }
}

JsonReader JsonReader::child(QLatin1StringView name, const std::optional<Handle>& value) const {
    JsonReader child(m_document);
    if (value) {
        child.point(*value);
        return child;
    }
    child.m_value = m_value;
    child.m_missingLiteral = name;
    return child;
}

JsonReader JsonReader::member(QStringView name) const {
    JsonReader child(m_document);
    if (const std::optional<Handle> value = find(name)) {
        child.point(*value);
        return child;
    }
    child.m_value = m_value;
    child.m_missingName = name.toString();
    return child;
}

qsizetype JsonReader::arraySize() const {
    requireArray();
    return qsizetype(arrayOf(elementOf(m_value)).size());
}

void JsonReader::visitElements(ElementVisitor visit, void* context) const {
    requireArray();
    // One borrowing reader moved from element to element.
    JsonReader child = borrowed(m_value);
    for (const dom::element element : arrayOf(elementOf(m_value))) {
        child.point(handleOf(element));
        visit(context, child);
    }
}

void JsonReader::visitMembers(MemberVisitor visit, void* context) const {
    requireObject();
    JsonReader child = borrowed(m_value);
    for (const dom::key_value_pair member : objectOf(elementOf(m_value))) {
        child.point(handleOf(member.value));
        visit(context, QByteArrayView(member.key.data(), qsizetype(member.key.size())), child);
    }
}

QList<JsonReader> JsonReader::elements() const {
    QList<JsonReader> elements;
    elements.reserve(arraySize());
    for (const dom::element element : arrayOf(elementOf(m_value))) {
        JsonReader child(m_document);
        child.point(handleOf(element));
        elements.append(std::move(child));
    }
    return elements;
}

std::string_view JsonReader::utf8Text(const char* expected) const {
    std::string_view text;
    if (m_presence == Presence::missing ||
        elementOf(m_value).get_string().get(text) != simdjson::SUCCESS)
        failType(expected);
    return text;
}

QString JsonReader::toString() const {
    return m_document->text(utf8Text("a string"));
}

QString JsonReader::toString(std::span<const QString> words) const {
    const std::string_view text = utf8Text("a string");
    // The words are ASCII, so a UTF-8 text equals one exactly when its bytes, taken as
    // Latin-1, do.
    const QLatin1StringView bytes(text.data(), qsizetype(text.size()));
    for (const QString& word : words) {
        if (word == bytes)
            return word;
    }
    return m_document->text(text);
}

bool JsonReader::toBool() const {
    bool value = false;
    if (m_presence == Presence::missing ||
        elementOf(m_value).get_bool().get(value) != simdjson::SUCCESS)
        failType("a Boolean");
    return value;
}

qint64 JsonReader::toInteger() const {
    if (m_presence == Presence::missing)
        failType("an integer");
    const dom::element value = elementOf(m_value);
    switch (value.type()) {
    case dom::element_type::INT64:
        return value.get_int64().value_unsafe();
    case dom::element_type::UINT64:
        // Only those above the signed range are kept as unsigned.
        fail(u"expected an integer, found %1"_s.arg(double(value.get_uint64().value_unsafe())));
    case dom::element_type::DOUBLE: {
        constexpr double limit = 9223372036854775808.0; // 2^63
        const double number = value.get_double().value_unsafe();
        if (std::trunc(number) != number || number < -limit || number >= limit)
            fail(u"expected an integer, found %1"_s.arg(number));
        return static_cast<qint64>(number);
    }
    case dom::element_type::ARRAY:
    case dom::element_type::OBJECT:
    case dom::element_type::STRING:
    case dom::element_type::BOOL:
    case dom::element_type::NULL_VALUE:
        break;
    }
    failType("an integer");
}

QUrl JsonReader::toUrl() const {
    const QString text = toString();
    const QUrl url(text, QUrl::StrictMode);
    // An address without a scheme can be valid and still relative, so both tests are needed. Empty
    // text is invalid and fails here.
    if (!url.isValid() || url.isRelative())
        fail(u"not a valid absolute address: \"%1\""_s.arg(text));
    return url;
}

QDateTime JsonReader::toDateTime() const {
    const std::string_view text = utf8Text("a date-time string");
    std::optional<QDateTime> dateTime = parseJsonDate(text);
    if (!dateTime)
        fail(u"not an RFC 3339 date-time: \"%1\""_s.arg(textOf(text)));
    return *std::move(dateTime);
}

JsonReader JsonReader::toObject() const {
    requireObject();
    return *this;
}

JsonReader JsonReader::toArray() const {
    requireArray();
    return *this;
}

std::optional<JsonReader> JsonReader::optionalObject(QStringView name) const {
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toObject();
}

std::optional<JsonReader> JsonReader::optionalArray(QStringView name) const {
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toArray();
}
