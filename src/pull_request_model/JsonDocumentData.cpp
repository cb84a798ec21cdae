/*
 * Turns JSON text or a QJsonValue into the flat tables of a JsonDocumentData, and reads texts,
 * names, values and paths back out of them. Nodes refer to each other by index: a node holds its
 * parent's, and a container holds a range of the shared children table, written once its children
 * are done. Texts are places plus flags, in the UTF-16 pool or in the padded copy of the source.
 * parse() fills the tables through Parser and assign() through addValue(); both append without
 * clearing, so they expect an empty document. Short source texts become QStrings through a
 * per-thread cache.
 */
#include "pull_request_model/JsonDocumentData.h"

#include "pull_request_model/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QVariant>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

/// A text's place and kind, as the parser finds it.
struct TextSpan {
    // Counts UTF-16 units of the pool when the flags have wideText, and bytes of the source
    // otherwise; the length uses the same unit.
    qint32 offset = 0;
    qint32 length = 0;
    quint8 flags = 0;
};

// Reads the text by recursive descent and adds each node before the nodes below it. Adding a node
// can reallocate the table, so nodes are passed around by index, and a reference is taken only
// when no nested value is still to be read.
class Parser : private JsonScanner {
public:
    /// `input` must be followed by `padding` zero bytes.
    Parser(QByteArrayView input, JsonDocumentData& document)
        : JsonScanner(input, document.pool)
        , m_document(document)
        , m_nodes(document.nodes) {}

    using JsonScanner::padding;

    void parseDocument() {
        skipSpace();
        if (m_at == m_end)
            fail("empty document");
        if (*m_at != '{' && *m_at != '[')
            fail("expected an object or an array at the top");
        // Parent -1 marks the root, which is where building a path stops. Depth starts at 0, so
        // the outermost container is level 1.
        parseValue(-1, 0);
        skipSpace();
        if (m_at != m_end)
            fail("unexpected text after the document");
    }

private:
    qint32 addNode(JsonNodeType type, qint32 parent) {
        JsonNode& node = m_nodes.emplace_back();
        node.type = type;
        node.parent = parent;
        return qint32(m_nodes.size() - 1);
    }

    qint32 parseValue(qint32 parent, int depth) {
        if (m_at == m_end)
            fail("unexpected end");
        switch (*m_at) {
        case '{':
            return parseObject(parent, depth + 1);
        case '[':
            return parseArray(parent, depth + 1);
        case '"': {
            const qint32 index = addNode(stringNode, parent);
            JsonNode& node = m_nodes.back();
            parseString(node.textOffset, node.textLength, node.textFlags);
            return index;
        }
        case 't': {
            if (!consumeWord("true", 4))
                fail("invalid literal");
            const qint32 index = addNode(boolNode, parent);
            m_nodes.back().boolean = true;
            return index;
        }
        case 'f':
            if (!consumeWord("false", 5))
                fail("invalid literal");
            return addNode(boolNode, parent);
        case 'n':
            if (!consumeWord("null", 4))
                fail("invalid literal");
            return addNode(nullNode, parent);
        default: {
            JsonNumber number;
            parseNumber(number);
            const qint32 index = addNode(numberNode, parent);
            JsonNode& node = m_nodes.back();
            node.isInteger = number.isInteger;
            if (number.isInteger)
                node.integer = number.integer;
            else
                node.number = number.number;
            return index;
        }
        }
    }

    /// Lists the children gathered since `base` as the container's own.
    void closeContainer(qint32 index, std::size_t base) {
        std::vector<JsonEntry>& children = m_document.children;
        JsonNode& node = m_nodes[std::size_t(index)];
        // For a container the text fields hold something else: the position of its first entry in
        // the children table and the number of entries.
        node.textOffset = qint32(children.size());
        node.textLength = qint32(m_open.size() - base);
        // Containers inside this one have already moved their entries out, so what lies above
        // `base` is exactly this one's children, side by side. For [1,[2,3]] the inner array takes
        // positions 0 and 1, then the outer one takes 2 and 3.
        children.insert(children.end(), m_open.begin() + qsizetype(base), m_open.end());
        m_open.resize(base);
    }

    qint32 parseObject(qint32 parent, int depth) {
        // Exactly maximumDepth levels are accepted. The limit also bounds the recursion, and with
        // it the stack used.
        if (depth > maximumDepth)
            fail("nested too deeply");
        const qint32 index = addNode(objectNode, parent);
        const std::size_t base = m_open.size();
        ++m_at; // '{'
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            closeContainer(index, base);
            return index;
        }
        while (true) {
            skipSpace();
            // A trailing comma ends up here too: after the comma in {"a":1,} the loop comes round
            // and finds the brace instead of a name.
            if (m_at == m_end || *m_at != '"')
                fail("expected a member name");
            parseString(m_key.offset, m_key.length, m_key.flags);
            // Copied because the value may itself be an object, whose names would overwrite m_key.
            const TextSpan key = m_key;
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                fail("expected ':'");
            ++m_at;
            skipSpace();
            const qint32 child = parseValue(index, depth);
            // Looked up only now, since parsing the value may have moved the node table.
            JsonNode& member = m_nodes[std::size_t(child)];
            member.keyOffset = key.offset;
            member.keyLength = key.length;
            member.keyFlags = key.flags;
            if (key.flags == asciiText && key.length > 3)
                copyKeyTail(member, key);
            // Pushed after the value is complete, when m_open is back to this object's own
            // entries. Repeated names are all kept, in document order.
            m_open.push_back(JsonEntry{child, nameTag(key)});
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
        closeContainer(index, base);
        return index;
    }

    qint32 parseArray(qint32 parent, int depth) {
        if (depth > maximumDepth)
            fail("nested too deeply");
        const qint32 index = addNode(arrayNode, parent);
        const std::size_t base = m_open.size();
        ++m_at; // '['
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            closeContainer(index, base);
            return index;
        }
        while (true) {
            skipSpace();
            // The element is parsed before the push, so entries of nested containers are gone from
            // m_open by then. Elements have no name, hence tag 0.
            m_open.push_back(JsonEntry{parseValue(index, depth), 0});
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
        closeContainer(index, base);
        return index;
    }

    // Packs a name into 32 bits, so that most differing names can be told apart without comparing
    // texts: the length's low byte at the bottom, the first three characters above it. "id" has
    // the bytes 0x69 and 0x64, so head is masked to 0x6469 and the tag is 0x646902.
    quint32 nameTag(const TextSpan& key) const {
        if (key.flags & wideText)
            return jsonNameTag(m_document.pool.data() + key.offset, key.length);
        // The bytes of a non-ASCII UTF-8 name do not match the UTF-16 units of the same name, so
        // no tag is worked out from them.
        if (!(key.flags & asciiText))
            return anyName;
        if constexpr (std::endian::native == std::endian::little) {
            // The first three bytes at once; the padding makes the read safe at the end.
            static constexpr quint32 masks[] = {0, 0xFF, 0xFFFF, 0xFFFFFF};
            quint32 head = 0;
            std::memcpy(&head, m_begin + key.offset, sizeof head);
            return ((head & masks[std::min(key.length, 3)]) << 8) | (quint32(key.length) & 0xFF);
        }
        return jsonNameTag(m_begin + key.offset, key.length);
    }

    // Keeps the characters after the first three, which the tag already covers, inside the node,
    // as many as fit. Needs a name longer than three bytes. For "name" the length is 1, the mask
    // is 0xFF, and only the "e" stays, followed by zeros.
    void copyKeyTail(JsonNode& member, const TextSpan& key) const {
        const std::size_t length = std::min(std::size_t(key.length - 3), sizeof member.keyTail);
        if constexpr (std::endian::native == std::endian::little) {
            // One load masked to the length; the padding makes it safe at the end.
            std::uint64_t tail = 0;
            std::memcpy(&tail, m_begin + key.offset + 3, sizeof tail);
            tail &= (std::uint64_t(1) << (8 * length)) - 1;
            std::memcpy(member.keyTail, &tail, sizeof member.keyTail);
            return;
        }
        std::memcpy(member.keyTail, m_begin + key.offset + 3, length);
    }

    JsonDocumentData& m_document;
    std::vector<JsonNode>& m_nodes;
    std::vector<JsonEntry> m_open; // children of the containers being read, innermost last
    TextSpan m_key;                // the member name just read
};

/// Copies a QJsonValue into a document, for readers made from Qt's values.
qint32 addValue(JsonDocumentData& document, const QJsonValue& value, qint32 parent,
                const QString* key) {
    JsonNode node;
    node.parent = parent;
    // Texts from Qt are already UTF-16, so they go into the pool as they are, and the source stays
    // unused.
    const auto addText = [&document](const QString& text) {
        const qint32 offset = qint32(document.pool.size());
        document.pool.append(reinterpret_cast<const char16_t*>(text.utf16()),
                             std::size_t(text.size()));
        return std::pair(offset, qint32(text.size()));
    };
    if (key) {
        std::tie(node.keyOffset, node.keyLength) = addText(*key);
        node.keyFlags = wideText;
    }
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
        // QJsonValue reports every number as Double, but its variant tells 64-bit integers apart.
        // Going through double alone would turn 9007199254740993 into 9007199254740992.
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
        node.textFlags = wideText;
        break;
    case QJsonValue::Array:
        node.type = arrayNode;
        break;
    case QJsonValue::Object:
        node.type = objectNode;
        break;
    }
    // Added before its children, because they need this index as their parent.
    document.nodes.push_back(node);
    const qint32 index = qint32(document.nodes.size() - 1);
    std::vector<JsonEntry> children;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Gathered in a local list, since the recursive calls append the entries of nested
        // containers to document.children and would break up this container's range.
        for (qsizetype i = 0; i < array.size(); ++i)
            children.push_back(JsonEntry{addValue(document, array.at(i), index, nullptr), 0});
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString name = it.key();
            children.push_back(JsonEntry{addValue(document, it.value(), index, &name),
                                         jsonNameTag(name.utf16(), name.size())});
        }
    }
    if (value.isArray() || value.isObject()) {
        // The node is fetched by index again because the recursion may have reallocated the table.
        JsonNode& container = document.nodes[std::size_t(index)];
        container.textOffset = qint32(document.children.size());
        container.textLength = qint32(children.size());
        document.children.insert(document.children.end(), children.begin(), children.end());
    }
    return index;
}

QJsonValue valueOf(const JsonDocumentData& document, qint32 index) {
    const JsonNode& node = document.node(index);
    switch (node.type) {
    case nullNode:
        return QJsonValue(QJsonValue::Null);
    case boolNode:
        return QJsonValue(node.boolean);
    case numberNode:
        return node.isInteger ? QJsonValue(node.integer) : QJsonValue(node.number);
    case stringNode:
        return QJsonValue(document.string(node));
    case arrayNode: {
        QJsonArray array;
        for (qint32 i = 0; i < node.textLength; ++i)
            array.append(valueOf(document, document.child(node, i)));
        return array;
    }
    case objectNode: {
        QJsonObject object;
        for (qint32 i = 0; i < node.textLength; ++i) {
            const qint32 child = document.child(node, i);
            // insert() replaces an earlier value of the same name, so the last of several
            // duplicates wins.
            object.insert(document.key(document.node(child)), valueOf(document, child));
        }
        return object;
    }
    }
    return QJsonValue();
}

// Searches the parent's entries one by one, as a node does not store its position; the cost falls
// on building a path, not on parsing. The node must have a parent.
qint32 positionInParent(const JsonDocumentData& document, qint32 index) {
    const JsonNode& parent = document.node(document.node(index).parent);
    for (qint32 i = 0; i < parent.textLength; ++i) {
        if (document.child(parent, i) == index)
            return i;
    }
    return -1;
}

QString pathOf(const JsonDocumentData& document, qint32 index) {
    // Components from the node up to the root, joined the other way round.
    QList<qint32> chain;
    // The root is left out, since rootPath stands for it. For "pullRequests[3].reviews.total" the
    // chain is total, reviews, the element, pullRequests.
    for (qint32 at = index; at >= 0 && document.node(at).parent >= 0; at = document.node(at).parent)
        chain.append(at);
    QString path = document.rootPath;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        const JsonNode& node = document.node(*it);
        if (document.node(node.parent).type == arrayNode) {
            path += u'[' + QString::number(positionInParent(document, *it)) + u']';
            continue;
        }
        if (!path.isEmpty())
            path += u'.';
        path += document.key(node);
    }
    return path;
}

/// Short texts repeat throughout a document (states, names, kinds of check): one thread's
/// recent short texts, so that a repeat shares the QString made for the first instead of
/// allocating its own. Per thread, so that documents read on different threads never meet.
/// The texts passed in must be readable for eight bytes past their end (the document's
/// padding).
class ShortTextCache {
public:
    static constexpr qint32 longestText = 40;

    // Each hash has one slot, and a different text landing there replaces the old one. Strings
    // already handed out stay valid, as QString shares its data by reference count. `length` must
    // not exceed longestText, the size of the slot's buffer.
    QString text(const char* bytes, qint32 length, bool ascii) {
        const std::uint64_t hash = hashOf(bytes, length);
        const std::size_t index = std::size_t(hash >> 54); // 1024 slots
        if (m_hashes[index] == hash) {
            Slot& slot = m_slots[index];
            // An equal hash is not enough: it covers only the first and last eight bytes and the
            // length, so two 20-byte texts that differ in the middle share it.
            if (slot.length == length && std::memcmp(slot.bytes, bytes, std::size_t(length)) == 0)
                return slot.text;
        }
        Slot& slot = m_slots[index];
        m_hashes[index] = hash;
        slot.length = length;
        std::memcpy(slot.bytes, bytes, std::size_t(length));
        slot.text = ascii ? QString::fromLatin1(bytes, length) : QString::fromUtf8(bytes, length);
        return slot.text;
    }

private:
    static constexpr std::size_t slotCount = 1024;

    struct Slot {
        qint32 length = -1;
        char bytes[longestText];
        QString text;
    };

    static std::uint64_t hashOf(const char* bytes, qint32 length) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, bytes, sizeof head);
        if (length < 8) {
            // Clears the bytes that follow a short text, so that the same word hashes alike
            // whatever comes after it.
            head &= (std::uint64_t(1) << (8 * length)) - 1;
        } else {
            std::memcpy(&tail, bytes + length - 8, sizeof tail);
        }
        std::uint64_t hash =
            (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ std::uint64_t(length);
        hash ^= hash >> 29;
        hash *= 0xBF58476D1CE4E5B9ULL;
        return hash | 1; // never the empty slot's 0
    }

    // Kept apart from the slots, so that a miss is usually settled by reading one number.
    // make_unique zeroes the array, which marks every slot empty.
    std::unique_ptr<std::uint64_t[]> m_hashes = std::make_unique<std::uint64_t[]>(slotCount);
    std::unique_ptr<Slot[]> m_slots = std::make_unique<Slot[]>(slotCount);
};

} // namespace

QString jsonSourceText(const char* bytes, qint32 length, bool ascii) {
    // A non-null pointer with length 0 gives a string that is empty but not null, and the cache is
    // left alone.
    if (length == 0)
        return QString(reinterpret_cast<const QChar*>(u""), 0);
    if (length <= ShortTextCache::longestText) {
        thread_local ShortTextCache cache;
        return cache.text(bytes, length, ascii);
    }
    if (ascii)
        return QString::fromLatin1(bytes, length);
    return QString::fromUtf8(bytes, length);
}

QString JsonDocumentData::text(qint32 offset, qint32 length, quint8 flags) const {
    if (flags & wideText)
        return QString(reinterpret_cast<const QChar*>(pool.data() + offset), length);
    return jsonSourceText(source.constData() + offset, length, flags & asciiText);
}

// Compares without building a QString where it can: unit by unit for pool names, byte against unit
// for ASCII ones. Only other UTF-8 names are decoded, once their length allows a match.
bool JsonDocumentData::keyEquals(const JsonNode& node, QStringView name) const {
    if (node.keyFlags & wideText) {
        return node.keyLength == name.size() &&
               std::char_traits<char16_t>::compare(pool.data() + node.keyOffset, name.utf16(),
                                                   std::size_t(name.size())) == 0;
    }
    if (node.keyFlags & asciiText) {
        if (node.keyLength != name.size())
            return false;
        const char* key = source.constData() + node.keyOffset;
        const char16_t* wanted = name.utf16();
        for (qint32 i = 0; i < node.keyLength; ++i) {
            if (char16_t(static_cast<unsigned char>(key[i])) != wanted[i])
                return false;
        }
        return true;
    }
    // Non-ASCII UTF-8 takes at least as many bytes as UTF-16 units.
    if (node.keyLength < name.size())
        return false;
    return key(node) == name;
}

void JsonDocumentData::parse(QByteArrayView json) {
    // An estimate of one node per 12 bytes, which saves reallocations; denser text such as [1,1,1]
    // just makes the tables grow.
    nodes.reserve(std::size_t(json.size() / 12 + 4));
    children.reserve(std::size_t(json.size() / 12 + 4));
    // The document keeps its own copy, because nodes store offsets into it that text() reads
    // later, and because the zero padding has to follow the last byte.
    source.resize(json.size() + Parser::padding);
    if (!json.isEmpty())
        std::memcpy(source.data(), json.data(), std::size_t(json.size()));
    std::memset(source.data() + json.size(), 0, Parser::padding);
    Parser(QByteArrayView(source.constData(), json.size()), *this).parseDocument();
}

// The value becomes the root, with no parent and no name; an undefined value is stored as null.
void JsonDocumentData::assign(const QJsonValue& value) {
    addValue(*this, value, -1, nullptr);
}

QJsonValue JsonDocumentData::toQJsonValue(qint32 index) const {
    return valueOf(*this, index);
}

QString JsonDocumentData::path(qint32 index) const {
    return pathOf(*this, index);
}
