#include "pull_request_model/JsonDecoding.h"

#include "pull_request_model/JsonDateText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

DecodingError::DecodingError(QString path, QString reason)
    : m_path(std::move(path))
    , m_reason(std::move(reason))
    , m_utf8(message().toUtf8())
{
}

QString DecodingError::message() const
{
    if (m_path.isEmpty())
        return m_reason;
    return m_path + u": "_s + m_reason;
}

// ---- The parsed document ----

namespace {

enum NodeType : quint8 { nullNode, boolNode, numberNode, stringNode, arrayNode, objectNode };

struct JsonNode {
    NodeType type = nullNode;
    bool boolean = false;
    bool isInteger = false; // an integer literal that fits in 64 bits
    qint32 parent = -1;
    qint32 indexInParent = 0;
    qint32 keyOffset = 0; // member name in the text pool, for members of an object
    qint32 keyLength = 0;
    qint32 textOffset = 0; // string value in the text pool; children for containers
    qint32 textLength = 0;
    qint64 integer = 0;
    double number = 0;
};

constexpr int maximumDepth = 512;

} // namespace

/// Nodes in document order; each container's children are listed contiguously in
/// `children` (from textOffset, textLength of them), and every text lives in one pool.
struct JsonDocumentData {
    std::vector<JsonNode> nodes;
    std::vector<qint32> children;
    std::u16string pool;
    QString rootPath;

    QStringView text(qint32 offset, qint32 length) const
    {
        return QStringView(pool.data() + offset, length);
    }

    /// Lays out the children lists once all nodes are known.
    void linkChildren()
    {
        qint32 next = 0;
        for (JsonNode& node : nodes) {
            if (node.type != arrayNode && node.type != objectNode)
                continue;
            node.textOffset = next;
            next += node.textLength;
        }
        children.assign(std::size_t(next), -1);
        for (qint32 index = 0; index < qint32(nodes.size()); ++index) {
            const JsonNode& node = nodes[index];
            if (node.parent < 0)
                continue;
            const JsonNode& parent = nodes[node.parent];
            children[std::size_t(parent.textOffset + node.indexInParent)] = index;
        }
    }
};

namespace {

class Parser {
public:
    Parser(QByteArrayView input, JsonDocumentData& document)
        : m_begin(input.data())
        , m_at(input.data())
        , m_end(input.data() + input.size())
        , m_document(document)
    {
    }

    void parseDocument()
    {
        skipSpace();
        if (m_at == m_end)
            fail("empty document");
        if (*m_at != '{' && *m_at != '[')
            fail("expected an object or an array at the top");
        parseValue(-1, 0, 0);
        skipSpace();
        if (m_at != m_end)
            fail("unexpected text after the document");
    }

private:
    [[noreturn]] void fail(const char* reason) const
    {
        throw DecodingError(QString(), u"not valid JSON: %1 at offset %2"_s
                                           .arg(QLatin1StringView(reason))
                                           .arg(m_at - m_begin));
    }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    qint32 addNode(NodeType type, qint32 parent, qint32 indexInParent)
    {
        JsonNode node;
        node.type = type;
        node.parent = parent;
        node.indexInParent = indexInParent;
        m_document.nodes.push_back(node);
        return qint32(m_document.nodes.size() - 1);
    }

    bool consumeWord(const char* word, std::size_t length)
    {
        if (std::size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    qint32 parseValue(qint32 parent, qint32 indexInParent, int depth)
    {
        if (m_at == m_end)
            fail("unexpected end");
        switch (*m_at) {
        case '{':
            return parseObject(parent, indexInParent, depth + 1);
        case '[':
            return parseArray(parent, indexInParent, depth + 1);
        case '"': {
            const qint32 index = addNode(stringNode, parent, indexInParent);
            const auto [offset, length] = parseString();
            m_document.nodes[index].textOffset = offset;
            m_document.nodes[index].textLength = length;
            return index;
        }
        case 't':
            if (!consumeWord("true", 4))
                fail("invalid literal");
            m_document.nodes[addNode(boolNode, parent, indexInParent)].boolean = true;
            return qint32(m_document.nodes.size() - 1);
        case 'f':
            if (!consumeWord("false", 5))
                fail("invalid literal");
            return addNode(boolNode, parent, indexInParent);
        case 'n':
            if (!consumeWord("null", 4))
                fail("invalid literal");
            return addNode(nullNode, parent, indexInParent);
        default:
            return parseNumber(parent, indexInParent);
        }
    }

    qint32 parseObject(qint32 parent, qint32 indexInParent, int depth)
    {
        if (depth > maximumDepth)
            fail("nested too deeply");
        const qint32 index = addNode(objectNode, parent, indexInParent);
        ++m_at; // '{'
        skipSpace();
        qint32 count = 0;
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return index;
        }
        while (true) {
            skipSpace();
            if (m_at == m_end || *m_at != '"')
                fail("expected a member name");
            const auto [keyOffset, keyLength] = parseString();
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                fail("expected ':'");
            ++m_at;
            skipSpace();
            const qint32 child = parseValue(index, count, depth);
            m_document.nodes[child].keyOffset = keyOffset;
            m_document.nodes[child].keyLength = keyLength;
            ++count;
            skipSpace();
            if (m_at == m_end)
                fail("unterminated object");
            if (*m_at == ',') {
                ++m_at;
                continue;
            }
            if (*m_at == '}') {
                ++m_at;
                break;
            }
            fail("expected ',' or '}'");
        }
        m_document.nodes[index].textLength = count;
        return index;
    }

    qint32 parseArray(qint32 parent, qint32 indexInParent, int depth)
    {
        if (depth > maximumDepth)
            fail("nested too deeply");
        const qint32 index = addNode(arrayNode, parent, indexInParent);
        ++m_at; // '['
        skipSpace();
        qint32 count = 0;
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return index;
        }
        while (true) {
            skipSpace();
            parseValue(index, count, depth);
            ++count;
            skipSpace();
            if (m_at == m_end)
                fail("unterminated array");
            if (*m_at == ',') {
                ++m_at;
                continue;
            }
            if (*m_at == ']') {
                ++m_at;
                break;
            }
            fail("expected ',' or ']'");
        }
        m_document.nodes[index].textLength = count;
        return index;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /// Decodes a string literal into the pool; returns its offset and length there.
    std::pair<qint32, qint32> parseString()
    {
        ++m_at; // '"'
        std::u16string& pool = m_document.pool;
        const std::size_t offset = pool.size();
        while (true) {
            if (m_at == m_end)
                fail("unterminated string");
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                ++m_at;
                break;
            }
            if (byte < 0x20)
                fail("control character in string");
            if (byte == '\\') {
                parseEscape();
                continue;
            }
            if (byte < 0x80) {
                // A run of plain ASCII goes in one append.
                const char* run = m_at;
                while (m_at != m_end) {
                    const auto c = static_cast<unsigned char>(*m_at);
                    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                        break;
                    ++m_at;
                }
                pool.append(run, m_at);
                continue;
            }
            parseMultibyte();
        }
        if (pool.size() > std::size_t(std::numeric_limits<qint32>::max()))
            fail("document too large");
        return {qint32(offset), qint32(pool.size() - offset)};
    }

    void parseEscape()
    {
        ++m_at; // backslash
        if (m_at == m_end)
            fail("unterminated string");
        std::u16string& pool = m_document.pool;
        const char c = *m_at++;
        switch (c) {
        case '"':
            pool.push_back(u'"');
            return;
        case '\\':
            pool.push_back(u'\\');
            return;
        case '/':
            pool.push_back(u'/');
            return;
        case 'b':
            pool.push_back(u'\b');
            return;
        case 'f':
            pool.push_back(u'\f');
            return;
        case 'n':
            pool.push_back(u'\n');
            return;
        case 'r':
            pool.push_back(u'\r');
            return;
        case 't':
            pool.push_back(u'\t');
            return;
        case 'u': {
            if (m_end - m_at < 4)
                fail("invalid \\u escape");
            int unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(m_at[i]);
                if (digit < 0)
                    fail("invalid \\u escape");
                unit = unit * 16 + digit;
            }
            m_at += 4;
            pool.push_back(char16_t(unit));
            return;
        }
        default:
            --m_at;
            fail("invalid escape");
        }
    }

    void parseMultibyte()
    {
        const auto lead = static_cast<unsigned char>(*m_at);
        int length = 0;
        char32_t point = 0;
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
            minimum = 0x10000;
        } else {
            fail("invalid UTF-8");
        }
        if (m_end - m_at < length)
            fail("invalid UTF-8");
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_at[i]);
            if ((next & 0xC0) != 0x80)
                fail("invalid UTF-8");
            point = (point << 6) | (next & 0x3F);
        }
        if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))
            fail("invalid UTF-8");
        m_at += length;
        std::u16string& pool = m_document.pool;
        if (point < 0x10000) {
            pool.push_back(char16_t(point));
            return;
        }
        point -= 0x10000;
        pool.push_back(char16_t(0xD800 + (point >> 10)));
        pool.push_back(char16_t(0xDC00 + (point & 0x3FF)));
    }

    qint32 parseNumber(qint32 parent, qint32 indexInParent)
    {
        const char* start = m_at;
        bool integral = true;
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        if (m_at == m_end || !isDigit(*m_at))
            fail("invalid value");
        if (*m_at == '0') {
            ++m_at;
            if (m_at != m_end && isDigit(*m_at))
                fail("leading zero in number");
        } else {
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at != m_end && *m_at == '.') {
            integral = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                fail("invalid number");
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integral = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                fail("invalid number");
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        JsonNode& node = m_document.nodes[addNode(numberNode, parent, indexInParent)];
        if (integral) {
            const auto result = std::from_chars(start, m_at, node.integer);
            node.isInteger = result.ec == std::errc() && result.ptr == m_at;
        }
        if (node.isInteger) {
            node.number = double(node.integer);
        } else {
            const auto result = std::from_chars(start, m_at, node.number);
            if (result.ec == std::errc::result_out_of_range)
                node.number = (*start == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
        }
        return qint32(m_document.nodes.size() - 1);
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    JsonDocumentData& m_document;
};

/// Copies a QJsonValue into a document, for readers made from Qt's values.
qint32 addValue(JsonDocumentData& document, const QJsonValue& value, qint32 parent,
                qint32 indexInParent, const QString* key)
{
    JsonNode node;
    node.parent = parent;
    node.indexInParent = indexInParent;
    const auto addText = [&document](const QString& text) {
        const qint32 offset = qint32(document.pool.size());
        document.pool.append(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        return std::pair(offset, qint32(text.size()));
    };
    if (key)
        std::tie(node.keyOffset, node.keyLength) = addText(*key);
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        node.type = nullNode;
        break;
    case QJsonValue::Bool:
        node.type = boolNode;
        node.boolean = value.toBool();
        break;
    case QJsonValue::Double: {
        node.type = numberNode;
        node.number = value.toDouble();
        const QVariant variant = value.toVariant();
        if (variant.metaType().id() == QMetaType::LongLong) {
            node.isInteger = true;
            node.integer = variant.toLongLong();
        }
        break;
    }
    case QJsonValue::String:
        node.type = stringNode;
        std::tie(node.textOffset, node.textLength) = addText(value.toString());
        break;
    case QJsonValue::Array:
        node.type = arrayNode;
        node.textLength = qint32(value.toArray().size());
        break;
    case QJsonValue::Object:
        node.type = objectNode;
        node.textLength = qint32(value.toObject().size());
        break;
    }
    document.nodes.push_back(node);
    const qint32 index = qint32(document.nodes.size() - 1);
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            addValue(document, array.at(i), index, qint32(i), nullptr);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        qint32 i = 0;
        for (auto it = object.begin(); it != object.end(); ++it, ++i) {
            const QString name = it.key();
            addValue(document, it.value(), index, i, &name);
        }
    }
    return index;
}

QJsonValue toQJsonValue(const JsonDocumentData& document, qint32 index)
{
    const JsonNode& node = document.nodes[std::size_t(index)];
    switch (node.type) {
    case nullNode:
        return QJsonValue(QJsonValue::Null);
    case boolNode:
        return QJsonValue(node.boolean);
    case numberNode:
        return node.isInteger ? QJsonValue(node.integer) : QJsonValue(node.number);
    case stringNode:
        return QJsonValue(document.text(node.textOffset, node.textLength).toString());
    case arrayNode: {
        QJsonArray array;
        for (qint32 i = 0; i < node.textLength; ++i)
            array.append(toQJsonValue(document, document.children[std::size_t(node.textOffset + i)]));
        return array;
    }
    case objectNode: {
        QJsonObject object;
        for (qint32 i = 0; i < node.textLength; ++i) {
            const qint32 child = document.children[std::size_t(node.textOffset + i)];
            const JsonNode& member = document.nodes[std::size_t(child)];
            object.insert(document.text(member.keyOffset, member.keyLength).toString(),
                          toQJsonValue(document, child));
        }
        return object;
    }
    }
    return QJsonValue();
}

QString nodePath(const JsonDocumentData& document, qint32 index)
{
    // Components from the node up to the root, joined the other way round.
    QList<qint32> chain;
    for (qint32 at = index; at >= 0 && document.nodes[std::size_t(at)].parent >= 0;
         at = document.nodes[std::size_t(at)].parent)
        chain.append(at);
    QString path = document.rootPath;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        const JsonNode& node = document.nodes[std::size_t(*it)];
        if (document.nodes[std::size_t(node.parent)].type == arrayNode) {
            path += u'[' + QString::number(node.indexInParent) + u']';
            continue;
        }
        if (!path.isEmpty())
            path += u'.';
        path += document.text(node.keyOffset, node.keyLength);
    }
    return path;
}

} // namespace

// ---- The reader ----

JsonReader::JsonReader(const QJsonValue& value, QString path)
{
    auto document = std::make_shared<JsonDocumentData>();
    document->rootPath = std::move(path);
    if (!value.isUndefined()) {
        addValue(*document, value, -1, 0, nullptr);
        document->linkChildren();
        m_node = 0;
    }
    m_document = std::move(document);
}

JsonReader::JsonReader(std::shared_ptr<const JsonDocumentData> document, qint32 node,
                       qint32 parent, QString missingName)
    : m_document(std::move(document))
    , m_node(node)
    , m_parent(parent)
    , m_missingName(std::move(missingName))
{
}

JsonReader JsonReader::parse(QByteArrayView json)
{
    auto document = std::make_shared<JsonDocumentData>();
    document->nodes.reserve(std::size_t(json.size() / 8 + 4));
    document->pool.reserve(std::size_t(json.size() / 2 + 4));
    Parser(json, *document).parseDocument();
    document->linkChildren();
    return JsonReader(std::move(document), 0, -1, QString());
}

int JsonReader::type() const
{
    return m_node < 0 ? -1 : m_document->nodes[std::size_t(m_node)].type;
}

QJsonValue JsonReader::value() const
{
    if (m_node < 0)
        return QJsonValue(QJsonValue::Undefined);
    return toQJsonValue(*m_document, m_node);
}

QString JsonReader::path() const
{
    if (m_node >= 0)
        return nodePath(*m_document, m_node);
    if (m_parent < 0)
        return m_document->rootPath;
    const QString parentPath = nodePath(*m_document, m_parent);
    if (m_missingName.startsWith(u'['))
        return parentPath + m_missingName;
    if (parentPath.isEmpty())
        return m_missingName;
    return parentPath + u'.' + m_missingName;
}

bool JsonReader::isAbsent() const
{
    return m_node < 0 || m_document->nodes[std::size_t(m_node)].type == nullNode;
}

bool JsonReader::isString() const { return type() == stringNode; }
bool JsonReader::isBool() const { return type() == boolNode; }
bool JsonReader::isNumber() const { return type() == numberNode; }
bool JsonReader::isObject() const { return type() == objectNode; }
bool JsonReader::isArray() const { return type() == arrayNode; }

QString JsonReader::typeName() const
{
    switch (type()) {
    case nullNode:
        return u"null"_s;
    case boolNode:
        return u"a Boolean"_s;
    case numberNode:
        return u"a number"_s;
    case stringNode:
        return u"a string"_s;
    case arrayNode:
        return u"an array"_s;
    case objectNode:
        return u"an object"_s;
    }
    return u"missing"_s;
}

void JsonReader::fail(const QString& reason) const
{
    throw DecodingError(path(), reason);
}

void JsonReader::failType(const char* expected) const
{
    if (m_node < 0)
        fail(u"missing (expected %1)"_s.arg(QLatin1StringView(expected)));
    fail(u"expected %1, found %2"_s.arg(QLatin1StringView(expected), typeName()));
}

JsonReader JsonReader::member(const QString& name) const
{
    if (type() != objectNode)
        failType("an object");
    const JsonDocumentData& document = *m_document;
    const JsonNode& object = document.nodes[std::size_t(m_node)];
    const qint32* first = document.children.data() + object.textOffset;
    const char16_t* wanted = reinterpret_cast<const char16_t*>(name.utf16());
    const qint32 length = qint32(name.size());
    // From the end, so that of duplicate names the last one counts.
    for (const qint32* child = first + object.textLength; child != first;) {
        --child;
        const JsonNode& member = document.nodes[std::size_t(*child)];
        if (member.keyLength == length
            && std::char_traits<char16_t>::compare(document.pool.data() + member.keyOffset,
                                                   wanted, std::size_t(length)) == 0)
            return JsonReader(m_document, *child, m_node, QString());
    }
    return JsonReader(m_document, -1, m_node, name);
}

JsonReader JsonReader::element(qsizetype index) const
{
    if (type() != arrayNode)
        failType("an array");
    const JsonNode& array = m_document->nodes[std::size_t(m_node)];
    if (index < 0 || index >= array.textLength)
        return JsonReader(m_document, -1, m_node, u'[' + QString::number(index) + u']');
    return JsonReader(m_document, m_document->children[std::size_t(array.textOffset + index)],
                      m_node, QString());
}

QList<JsonReader> JsonReader::elements() const
{
    const qsizetype count = toArray().size();
    QList<JsonReader> result;
    result.reserve(count);
    for (qsizetype index = 0; index < count; ++index)
        result.append(element(index));
    return result;
}

qsizetype JsonReader::size() const
{
    if (type() != arrayNode && type() != objectNode)
        failType("an array or an object");
    return m_document->nodes[std::size_t(m_node)].textLength;
}

QStringList JsonReader::memberNames() const
{
    if (type() != objectNode)
        failType("an object");
    const JsonDocumentData& document = *m_document;
    const JsonNode& object = document.nodes[std::size_t(m_node)];
    QStringList names;
    names.reserve(object.textLength);
    for (qint32 i = 0; i < object.textLength; ++i) {
        const JsonNode& member = document.nodes[std::size_t(document.children[std::size_t(object.textOffset + i)])];
        names.append(document.text(member.keyOffset, member.keyLength).toString());
    }
    return names;
}

bool JsonReader::has(const QString& name) const
{
    return !member(name).isAbsent();
}

QString JsonReader::toString() const
{
    if (type() != stringNode)
        failType("a string");
    const JsonNode& node = m_document->nodes[std::size_t(m_node)];
    return m_document->text(node.textOffset, node.textLength).toString();
}

bool JsonReader::toBool() const
{
    if (type() != boolNode)
        failType("a Boolean");
    return m_document->nodes[std::size_t(m_node)].boolean;
}

qint64 JsonReader::toInteger() const
{
    if (type() != numberNode)
        failType("an integer");
    const JsonNode& node = m_document->nodes[std::size_t(m_node)];
    if (node.isInteger)
        return node.integer;
    const double number = node.number;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit
        || number >= limit)
        fail(u"expected an integer, found %1"_s.arg(number));
    return static_cast<qint64>(number);
}

double JsonReader::toDouble() const
{
    if (type() != numberNode)
        failType("a number");
    return m_document->nodes[std::size_t(m_node)].number;
}

QUrl JsonReader::toUrl() const
{
    const QString text = toString();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        fail(u"not a valid absolute address: \"%1\""_s.arg(text));
    return url;
}

QDateTime JsonReader::toDateTime() const
{
    if (type() != stringNode)
        failType("a date-time string");
    const JsonNode& node = m_document->nodes[std::size_t(m_node)];
    const QStringView text = m_document->text(node.textOffset, node.textLength);
    std::optional<QDateTime> dateTime = parseJsonDate(text);
    if (!dateTime)
        fail(u"not an RFC 3339 date-time: \"%1\""_s.arg(text));
    return *dateTime;
}

JsonReader JsonReader::toObject() const
{
    if (type() != objectNode)
        failType("an object");
    return *this;
}

JsonReader JsonReader::toArray() const
{
    if (type() != arrayNode)
        failType("an array");
    return *this;
}

std::optional<QString> JsonReader::optionalString(const QString& name) const
{
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toString();
}

std::optional<bool> JsonReader::optionalBool(const QString& name) const
{
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toBool();
}

std::optional<qint64> JsonReader::optionalInteger(const QString& name) const
{
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toInteger();
}

std::optional<double> JsonReader::optionalDouble(const QString& name) const
{
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toDouble();
}

std::optional<QUrl> JsonReader::optionalUrl(const QString& name) const
{
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toUrl();
}

std::optional<QDateTime> JsonReader::optionalDateTime(const QString& name) const
{
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toDateTime();
}

std::optional<JsonReader> JsonReader::optionalObject(const QString& name) const
{
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toObject();
}

std::optional<JsonReader> JsonReader::optionalArray(const QString& name) const
{
    const JsonReader child = member(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toArray();
}

// ---- Dates ----

namespace {

// Proleptic Gregorian calendar arithmetic on days since 1970-01-01 (H. Hinnant's
// algorithms), so that dates are read and written without going through QDate.
qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

/// Reads exactly `count` ASCII digits at `position`, advancing it; -1 when they are not there.
int readDigits(QStringView text, qsizetype& position, int count)
{
    if (position + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[position + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    position += count;
    return value;
}

bool expect(QStringView text, qsizetype& position, char16_t c)
{
    if (position >= text.size() || text[position].unicode() != c)
        return false;
    ++position;
    return true;
}

} // namespace

std::optional<QDateTime> parseJsonDate(QStringView text)
{
    qsizetype position = 0;
    const int year = readDigits(text, position, 4);
    if (year < 0 || !expect(text, position, u'-'))
        return std::nullopt;
    const int month = readDigits(text, position, 2);
    if (month < 0 || !expect(text, position, u'-'))
        return std::nullopt;
    const int day = readDigits(text, position, 2);
    if (day < 0 || !(expect(text, position, u'T') || expect(text, position, u't')))
        return std::nullopt;
    const int hour = readDigits(text, position, 2);
    if (hour < 0 || !expect(text, position, u':'))
        return std::nullopt;
    const int minute = readDigits(text, position, 2);
    if (minute < 0 || !expect(text, position, u':'))
        return std::nullopt;
    const int second = readDigits(text, position, 2);
    if (second < 0)
        return std::nullopt;

    int millisecond = 0;
    if (expect(text, position, u'.')) {
        const qsizetype first = position;
        int scale = 100;
        while (position < text.size() && text[position].isDigit()
               && text[position].unicode() < 0x80) {
            millisecond += scale * (text[position].unicode() - u'0');
            scale /= 10;
            ++position;
        }
        if (position == first)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (!(expect(text, position, u'Z') || expect(text, position, u'z'))) {
        int sign = 0;
        if (expect(text, position, u'+'))
            sign = 1;
        else if (expect(text, position, u'-'))
            sign = -1;
        else
            return std::nullopt;
        const int offsetHours = readDigits(text, position, 2);
        if (offsetHours < 0 || offsetHours > 23 || !expect(text, position, u':'))
            return std::nullopt;
        const int offsetMinutes = readDigits(text, position, 2);
        if (offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (position != text.size())
        return std::nullopt;

    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60
        + second - offsetSeconds;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + millisecond, Qt::UTC);
}

qsizetype writeJsonDate(const QDateTime& dateTime, char (&buffer)[32])
{
    const qint64 milliseconds = dateTime.toMSecsSinceEpoch();
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    const qint64 days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    const qint64 secondOfDay = seconds - days * 86400;
    const auto [year, month, day] = civilFromDays(days);
    if (year < 0 || year > 9999) {
        const int length = std::snprintf(buffer, sizeof buffer, "%lld-%02d-%02dT%02d:%02d:%02dZ",
                                         static_cast<long long>(year), month, day,
                                         int(secondOfDay / 3600), int(secondOfDay / 60 % 60),
                                         int(secondOfDay % 60));
        return std::clamp(length, 0, int(sizeof buffer) - 1);
    }
    const auto two = [](char* at, int value) {
        at[0] = char('0' + value / 10);
        at[1] = char('0' + value % 10);
    };
    two(buffer, int(year / 100));
    two(buffer + 2, int(year % 100));
    buffer[4] = '-';
    two(buffer + 5, month);
    buffer[7] = '-';
    two(buffer + 8, day);
    buffer[10] = 'T';
    two(buffer + 11, int(secondOfDay / 3600));
    buffer[13] = ':';
    two(buffer + 14, int(secondOfDay / 60 % 60));
    buffer[16] = ':';
    two(buffer + 17, int(secondOfDay % 60));
    buffer[19] = 'Z';
    buffer[20] = '\0';
    return 20;
}

QString formatJsonDate(const QDateTime& dateTime)
{
    char buffer[32];
    return QString::fromLatin1(buffer, writeJsonDate(dateTime, buffer));
}
