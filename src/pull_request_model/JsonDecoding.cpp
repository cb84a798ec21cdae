/*
 * Gives typed, checked access to a parsed JSON document and turns each mismatch into a
 * DecodingError that names the path. A reader is a node index plus a shared pointer to the
 * document, so descending to a member or element makes a new reader and leaves the node table
 * unchanged. Member reads go through memberNode(), which searches the object's entries by tag
 * first and by full name second. Failures go through fail() or failType(), and the path is worked
 * out only then, from the node's parents or from the remembered name of a missing member.
 */
#include "pull_request_model/JsonDecoding.h"

#include "pull_request_model/JsonDateText.h"
#include "pull_request_model/JsonDocumentData.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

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

// An undefined value adds no node, so the reader stays absent with no parent and path() gives the
// root path. Any other value becomes node 0, because assign() adds a container before its
// children.
JsonReader::JsonReader(const QJsonValue& value, QString path) {
    auto document = std::make_shared<JsonDocumentData>();
    document->rootPath = std::move(path);
    if (!value.isUndefined()) {
        document->assign(value);
        m_node = 0;
    }
    m_document = std::move(document);
}

JsonReader::JsonReader(std::shared_ptr<const JsonDocumentData> document, qint32 node, qint32 parent,
                       QString missingName)
    : m_document(std::move(document))
    , m_node(node)
    , m_parent(parent)
    , m_missingName(std::move(missingName)) {}

// A syntax error throws out of the document's parse() before any reader exists. On success node 0
// is the top container, as the parser adds it first.
JsonReader JsonReader::parse(QByteArrayView json) {
    auto document = std::make_shared<JsonDocumentData>();
    document->parse(json);
    return JsonReader(std::move(document), 0, -1, QString());
}

// An absent value gives -1, which the type checks rely on to match no node type.
int JsonReader::type() const {
    return m_node < 0 ? -1 : m_document->node(m_node).type;
}

QJsonValue JsonReader::value() const {
    if (m_node < 0)
        return QJsonValue(QJsonValue::Undefined);
    return m_document->toQJsonValue(m_node);
}

QString JsonReader::path() const {
    if (m_node >= 0)
        return m_document->path(m_node);
    // No node and no parent means the reader was made from an undefined value.
    if (m_parent < 0)
        return m_document->rootPath;
    const QString parentPath = m_document->path(m_parent);
    // A name that begins with a bracket is the index text made by element(), so it joins without a
    // dot: "checks" and "[7]" give "checks[7]".
    if (m_missingName.startsWith(u'['))
        return parentPath + m_missingName;
    // Without this a member missing from the root would be reported as ".total" instead of
    // "total".
    if (parentPath.isEmpty())
        return m_missingName;
    return parentPath + u'.' + m_missingName;
}

bool JsonReader::isAbsent() const {
    return m_node < 0 || m_document->node(m_node).type == nullNode;
}

bool JsonReader::isString() const {
    return type() == stringNode;
}
bool JsonReader::isBool() const {
    return type() == boolNode;
}
bool JsonReader::isNumber() const {
    return type() == numberNode;
}
bool JsonReader::isObject() const {
    return type() == objectNode;
}
bool JsonReader::isArray() const {
    return type() == arrayNode;
}

QString JsonReader::typeName() const {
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

void JsonReader::fail(const QString& reason) const {
    throw DecodingError(path(), reason);
}

// Separates a missing value from a mistyped one: an explicit null is reported as "expected a
// string, found null", not as missing.
void JsonReader::failType(const char* expected) const {
    if (m_node < 0)
        fail(u"missing (expected %1)"_s.arg(QLatin1StringView(expected)));
    fail(u"expected %1, found %2"_s.arg(QLatin1StringView(expected), typeName()));
}

namespace {

// Compares an ASCII key with a name from the fourth character on. The caller must already have
// matched the tags, which cover the first three characters, and the full lengths, because the
// loops index `name` up to the key's length.
bool sameAsciiTail(const JsonDocumentData& document, const JsonNode& member, QStringView name) {
    const char16_t* wanted = name.utf16();
    // Characters up to this index are compared from the copy in the node, the rest from the source
    // text. For a key of three characters or fewer this is the key length, so neither loop runs
    // and the tag has decided.
    const qint32 inNode = std::min<qint32>(member.keyLength, 3 + qint32(sizeof member.keyTail));
    for (qint32 i = 3; i < inNode; ++i) {
        if (char16_t(static_cast<unsigned char>(member.keyTail[i - 3])) != wanted[i])
            return false;
    }
    const char* key = document.source.constData() + member.keyOffset;
    for (qint32 i = inNode; i < member.keyLength; ++i) {
        if (char16_t(static_cast<unsigned char>(key[i])) != wanted[i])
            return false;
    }
    return true;
}

} // namespace

// Finds a member's node index, or -1 when the object has no such name. It throws when this value
// is not an object, so the has() and optional reads fail on a non-object too.
qint32 JsonReader::memberNode(QStringView name) const {
    if (type() != objectNode)
        failType("an object");
    const JsonDocumentData& document = *m_document;
    const JsonNode& object = document.node(m_node);
    const JsonEntry* first = document.children.data() + object.textOffset;
    const quint32 wanted = jsonNameTag(name.utf16(), name.size());
    // From the end, so that of duplicate names the last one counts.
    for (const JsonEntry* entry = first + object.textLength; entry != first;) {
        --entry;
        // The tag rejects most entries without touching their nodes. A key tagged anyName could
        // not be given a comparable tag, so it has to be compared in full.
        if (entry->tag != wanted && entry->tag != anyName)
            continue;
        const JsonNode& member = document.node(entry->node);
        if (entry->tag == wanted && member.keyFlags == asciiText) {
            // Equal tags: same first three characters and length modulo 256.
            if (member.keyLength == name.size() && sameAsciiTail(document, member, name))
                return entry->node;
            continue;
        }
        // Reached by keys held as UTF-16 in the pool and by keys tagged anyName.
        if (document.keyEquals(member, name))
            return entry->node;
    }
    return -1;
}

JsonReader JsonReader::lookUp(const QString& name) const {
    const qint32 node = memberNode(name);
    // Aliasing an empty owner: copying this pointer counts no references.
    std::shared_ptr<const JsonDocumentData> borrowed(std::shared_ptr<const JsonDocumentData>(),
                                                     m_document.get());
    // The name is kept only for an absent member. A present node's path comes from the document.
    return JsonReader(std::move(borrowed), node, m_node, node < 0 ? name : QString());
}

JsonReader JsonReader::member(const QString& name) const {
    const qint32 node = memberNode(name);
    return JsonReader(m_document, node, m_node, node < 0 ? name : QString());
}

// Checks nothing: callers must have made sure that this is an array and that the index is in
// range.
qint32 JsonReader::elementNode(qsizetype index) const {
    return m_document->child(m_document->node(m_node), qint32(index));
}

JsonReader JsonReader::element(qsizetype index) const {
    if (type() != arrayNode)
        failType("an array");
    const JsonNode& array = m_document->node(m_node);
    // The range is tested on the wide index, before elementNode() narrows it to 32 bits. An index
    // outside it gives an absent reader, not an exception.
    if (index < 0 || index >= array.textLength)
        return JsonReader(m_document, -1, m_node, u'[' + QString::number(index) + u']');
    return JsonReader(m_document, elementNode(index), m_node, QString());
}

QList<JsonReader> JsonReader::elements() const {
    const qsizetype count = toArray().size();
    QList<JsonReader> result;
    result.reserve(count);
    for (qsizetype index = 0; index < count; ++index)
        result.append(JsonReader(m_document, elementNode(index), m_node, QString()));
    return result;
}

qsizetype JsonReader::size() const {
    if (type() != arrayNode && type() != objectNode)
        failType("an array or an object");
    // For containers textLength holds the number of children. Duplicate names in parsed text count
    // separately: {"a":1,"a":2} has size 2 and memberNames() lists "a" twice, while member() finds
    // the 2.
    return m_document->node(m_node).textLength;
}

QStringList JsonReader::memberNames() const {
    if (type() != objectNode)
        failType("an object");
    const JsonDocumentData& document = *m_document;
    const JsonNode& object = document.node(m_node);
    QStringList names;
    names.reserve(object.textLength);
    for (qint32 i = 0; i < object.textLength; ++i)
        names.append(document.key(document.node(document.child(object, i))));
    return names;
}

bool JsonReader::has(const QString& name) const {
    return !lookUp(name).isAbsent();
}

QString JsonReader::toString() const {
    if (type() != stringNode)
        failType("a string");
    return m_document->string(m_document->node(m_node));
}

bool JsonReader::toBool() const {
    if (type() != boolNode)
        failType("a Boolean");
    return m_document->node(m_node).boolean;
}

qint64 JsonReader::toInteger() const {
    if (type() != numberNode)
        failType("an integer");
    const JsonNode& node = m_document->node(m_node);
    if (node.isInteger)
        return node.integer;
    // A number not stored as an integer may still have an integral value, so it is checked by
    // value before it is refused.
    qint64 integer = 0;
    if (!jsonIntegerValue(JsonNumber{false, 0, node.number}, integer))
        fail(u"expected an integer, found %1"_s.arg(node.number));
    return integer;
}

double JsonReader::toDouble() const {
    if (type() != numberNode)
        failType("a number");
    return m_document->node(m_node).numberValue();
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
    if (type() != stringNode)
        failType("a date-time string");
    const JsonNode& node = m_document->node(m_node);
    std::optional<QDateTime> dateTime;
    // Plain ASCII text is parsed in place from the document's bytes. Other text needs a QString
    // first.
    if (const char* bytes = m_document->asciiBytes(node))
        dateTime = parseJsonDate(QLatin1StringView(bytes, node.textLength));
    else
        dateTime = parseJsonDate(m_document->string(node));
    if (!dateTime)
        fail(u"not an RFC 3339 date-time: \"%1\""_s.arg(m_document->string(node)));
    return *dateTime;
}

JsonReader JsonReader::toObject() const {
    if (type() != objectNode)
        failType("an object");
    return *this;
}

JsonReader JsonReader::toArray() const {
    if (type() != arrayNode)
        failType("an array");
    return *this;
}

// Uses member() and not lookUp(), because the returned reader must keep the document alive.
// Failing on the child puts the child's own path in the error.
JsonReader JsonReader::requiredObject(const QString& name) const {
    JsonReader child = member(name);
    if (child.type() != objectNode)
        child.failType("an object");
    return child;
}

JsonReader JsonReader::requiredArray(const QString& name) const {
    JsonReader child = member(name);
    if (child.type() != arrayNode)
        child.failType("an array");
    return child;
}

// The common reads look the member up and take its value directly; anything unusual (a
// missing member, another type, a number that needs checking) goes the general way through
// a reader on the member, which also names it in the error.

QString JsonReader::requiredString(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node >= 0 && m_document->node(node).type == stringNode)
        return m_document->string(m_document->node(node));
    // The member is missing or not a string here, so this call throws with the right path.
    return lookUp(name).toString();
}

bool JsonReader::requiredBool(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node >= 0 && m_document->node(node).type == boolNode)
        return m_document->node(node).boolean;
    return lookUp(name).toBool();
}

qint64 JsonReader::requiredInteger(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node >= 0 && m_document->node(node).type == numberNode && m_document->node(node).isInteger)
        return m_document->node(node).integer;
    // Unlike the string and Boolean reads, this can still succeed, for a number stored as a double
    // whose value is integral.
    return lookUp(name).toInteger();
}

std::optional<QString> JsonReader::optionalString(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node < 0 || m_document->node(node).type == nullNode)
        return std::nullopt;
    if (m_document->node(node).type == stringNode)
        return m_document->string(m_document->node(node));
    return lookUp(name).toString();
}

std::optional<bool> JsonReader::optionalBool(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node < 0 || m_document->node(node).type == nullNode)
        return std::nullopt;
    if (m_document->node(node).type == boolNode)
        return m_document->node(node).boolean;
    return lookUp(name).toBool();
}

std::optional<qint64> JsonReader::optionalInteger(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node < 0 || m_document->node(node).type == nullNode)
        return std::nullopt;
    if (m_document->node(node).type == numberNode && m_document->node(node).isInteger)
        return m_document->node(node).integer;
    return lookUp(name).toInteger();
}

std::optional<double> JsonReader::optionalDouble(const QString& name) const {
    // The borrowed reader is enough, since it ends with this call and only the plain value leaves.
    const JsonReader child = lookUp(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toDouble();
}

std::optional<QUrl> JsonReader::optionalUrl(const QString& name) const {
    const JsonReader child = lookUp(name);
    if (child.isAbsent())
        return std::nullopt;
    return child.toUrl();
}

std::optional<QDateTime> JsonReader::optionalDateTime(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node < 0 || m_document->node(node).type == nullNode)
        return std::nullopt;
    // Text that does not parse here falls through to the general read, which tries again and
    // throws with the member's path.
    if (const char* bytes = m_document->asciiBytes(m_document->node(node))) {
        if (std::optional<QDateTime> dateTime =
                parseJsonDate(QLatin1StringView(bytes, m_document->node(node).textLength)))
            return dateTime;
    }
    return lookUp(name).toDateTime();
}

std::optional<JsonReader> JsonReader::optionalObject(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node < 0 || m_document->node(node).type == nullNode)
        return std::nullopt;
    // This reader is handed out, so it takes a share of the document, and it is built from the
    // node already found to save a second search.
    JsonReader child(m_document, node, m_node, QString());
    if (child.type() != objectNode)
        child.failType("an object");
    return child;
}

std::optional<JsonReader> JsonReader::optionalArray(const QString& name) const {
    const qint32 node = memberNode(name);
    if (node < 0 || m_document->node(node).type == nullNode)
        return std::nullopt;
    JsonReader child(m_document, node, m_node, QString());
    if (child.type() != arrayNode)
        child.failType("an array");
    return child;
}
