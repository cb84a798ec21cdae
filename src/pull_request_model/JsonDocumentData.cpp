#include "pull_request_model/JsonDocumentData.h"

#include "pull_request_model/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QVariant>

#include <charconv>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int maximumDepth = 512;

} // namespace

/// Lays out the children lists once all nodes are known.
void JsonDocumentData::linkChildren() {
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

namespace {

class Parser {
public:
    Parser(QByteArrayView input, JsonDocumentData& document)
        : m_begin(input.data())
        , m_at(input.data())
        , m_end(input.data() + input.size())
        , m_document(document) {}

    void parseDocument() {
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
    [[noreturn]] void fail(const char* reason) const {
        throw DecodingError(QString(),
                            u"not valid JSON: %1 at offset %2"_s.arg(QLatin1StringView(reason))
                                .arg(m_at - m_begin));
    }

    void skipSpace() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    qint32 addNode(JsonNodeType type, qint32 parent, qint32 indexInParent) {
        JsonNode node;
        node.type = type;
        node.parent = parent;
        node.indexInParent = indexInParent;
        m_document.nodes.push_back(node);
        return qint32(m_document.nodes.size() - 1);
    }

    bool consumeWord(const char* word, std::size_t length) {
        if (std::size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    qint32 parseValue(qint32 parent, qint32 indexInParent, int depth) {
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

    qint32 parseObject(qint32 parent, qint32 indexInParent, int depth) {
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

    qint32 parseArray(qint32 parent, qint32 indexInParent, int depth) {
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

    static int hexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /// Decodes a string literal into the pool; returns its offset and length there.
    std::pair<qint32, qint32> parseString() {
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

    void parseEscape() {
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

    void parseMultibyte() {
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

    qint32 parseNumber(qint32 parent, qint32 indexInParent) {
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
                qint32 indexInParent, const QString* key) {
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

QJsonValue valueOf(const JsonDocumentData& document, qint32 index) {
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
            array.append(valueOf(document, document.children[std::size_t(node.textOffset + i)]));
        return array;
    }
    case objectNode: {
        QJsonObject object;
        for (qint32 i = 0; i < node.textLength; ++i) {
            const qint32 child = document.children[std::size_t(node.textOffset + i)];
            const JsonNode& member = document.nodes[std::size_t(child)];
            object.insert(document.text(member.keyOffset, member.keyLength).toString(),
                          valueOf(document, child));
        }
        return object;
    }
    }
    return QJsonValue();
}

QString pathOf(const JsonDocumentData& document, qint32 index) {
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

void JsonDocumentData::parse(QByteArrayView json) {
    nodes.reserve(std::size_t(json.size() / 8 + 4));
    pool.reserve(std::size_t(json.size() / 2 + 4));
    Parser(json, *this).parseDocument();
    linkChildren();
}

void JsonDocumentData::assign(const QJsonValue& value) {
    addValue(*this, value, -1, 0, nullptr);
    linkChildren();
}

QJsonValue JsonDocumentData::toQJsonValue(qint32 index) const {
    return valueOf(*this, index);
}

QString JsonDocumentData::path(qint32 index) const {
    return pathOf(*this, index);
}
