#pragma once

#include "pull_request_model/JsonScanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <string>
#include <type_traits>
#include <vector>

// The parsed form behind JsonReader; not for use outside the JSON toolkit.

enum JsonNodeType : quint8 { nullNode, boolNode, numberNode, stringNode, arrayNode, objectNode };

struct JsonNode {
    JsonNodeType type = nullNode;
    quint8 textFlags = 0; // JsonTextFlag of the string value
    quint8 keyFlags = 0;  // JsonTextFlag of the member name
    bool boolean = false;
    qint32 parent = -1;
    qint32 keyOffset = 0; // member name, for members of an object
    qint32 keyLength = 0;
    qint32 textOffset = 0;  // string value; for containers: their first entry in `children`
    qint32 textLength = 0;  // for containers: their number of children
    bool isInteger = false; // an integer literal that fits in 64 bits (in `integer`)
    /// Of an ASCII member name kept in `source`: its characters after the first three (which
    /// the children's tags hold), zero-padded, so that most lookups check a name without
    /// going back to the document's bytes.
    char keyTail[7] = {};
    union {
        qint64 integer;
        double number = 0; // when not isInteger
    };

    double numberValue() const { return isInteger ? double(integer) : number; }
};
static_assert(sizeof(JsonNode) == 40);

/// One child of a container. `tag` lets a member lookup pass over members whose names
/// cannot match without reading their nodes: the name's length and first three characters
/// when those are ASCII, else anyName.
struct JsonEntry {
    qint32 node = -1;
    quint32 tag = 0;
};

constexpr quint32 anyName = 0xFFFFFFFFu;

/// The tag of a member name given as UTF-16 units or as the bytes of an ASCII name.
template <typename Unit> quint32 jsonNameTag(const Unit* units, qsizetype length) {
    quint32 tag = quint32(length) & 0xFF;
    for (qsizetype i = 0; i < 3 && i < length; ++i) {
        const quint32 unit = quint32(std::make_unsigned_t<Unit>(units[i]));
        if (unit >= 0x80)
            return anyName;
        tag |= unit << (8 * (i + 1));
    }
    return tag;
}

/// Nodes in document order; each container's children are listed contiguously in
/// `children` (from textOffset, textLength of them).
struct JsonDocumentData {
    std::vector<JsonNode> nodes;
    std::vector<JsonEntry> children;
    QByteArray source;   // a copy of the parsed bytes
    std::u16string pool; // decoded texts
    QString rootPath;

    const JsonNode& node(qint32 index) const { return nodes[std::size_t(index)]; }
    qint32 child(const JsonNode& container, qint32 position) const {
        return children[std::size_t(container.textOffset + position)].node;
    }

    /// The string value of a string node, or a member name.
    QString string(const JsonNode& node) const {
        return text(node.textOffset, node.textLength, node.textFlags);
    }
    QString key(const JsonNode& node) const {
        return text(node.keyOffset, node.keyLength, node.keyFlags);
    }
    /// Whether a member's name is `name`, compared without making a QString.
    bool keyEquals(const JsonNode& node, QStringView name) const;
    /// The string value as Latin-1 bytes when it is ASCII text kept in `source`, else null.
    const char* asciiBytes(const JsonNode& node) const {
        return node.textFlags == asciiText ? source.constData() + node.textOffset : nullptr;
    }

    /// Strict RFC 8259 parsing of a whole document with an object or array at the top;
    /// throws DecodingError (empty path) on any error.
    void parse(QByteArrayView json);
    /// Copies a Qt value in as the root.
    void assign(const QJsonValue& value);
    /// The node as a Qt value.
    QJsonValue toQJsonValue(qint32 index) const;
    /// "a.b[3].c" of a node, starting with rootPath.
    QString path(qint32 index) const;

private:
    QString text(qint32 offset, qint32 length, quint8 flags) const;
};
