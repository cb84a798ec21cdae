#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <string>
#include <vector>

// The parsed form behind JsonReader; not for use outside the JSON toolkit.

enum JsonNodeType : quint8 { nullNode, boolNode, numberNode, stringNode, arrayNode, objectNode };

struct JsonNode {
    JsonNodeType type = nullNode;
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

/// Nodes in document order; each container's children are listed contiguously in
/// `children` (from textOffset, textLength of them), and every text lives in one pool.
struct JsonDocumentData {
    std::vector<JsonNode> nodes;
    std::vector<qint32> children;
    std::u16string pool;
    QString rootPath;

    QStringView text(qint32 offset, qint32 length) const {
        return QStringView(pool.data() + offset, length);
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
    void linkChildren();
};
