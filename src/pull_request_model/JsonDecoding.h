#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

/// A JSON document or value that does not have the expected shape. `path()` names the
/// member that failed, e.g. "pullRequests[3].reviews.total" (empty for the document
/// itself); what() is "<path>: <reason>".
class DecodingError : public std::exception {
public:
    DecodingError(QString path, QString reason);

    QString path() const { return m_path; }
    QString reason() const { return m_reason; }
    /// "<path>: <reason>", or the reason alone for the document itself.
    QString message() const;
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_path;
    QString m_reason;
    QByteArray m_utf8;
};

struct JsonDocumentData;

/// Strict, path-aware reading of JSON. A reader is a cursor on one value (possibly absent)
/// that knows where it is in the document. Every typed read either returns a value of
/// exactly the expected JSON type or throws DecodingError naming the path; nothing is
/// coerced. "Optional" reads treat an absent member and a JSON null alike as no value.
/// Readers are cheap to copy; they share the parsed document, which stays alive as long as
/// any reader on it.
///
///     JsonReader root = JsonReader::parse(bytes);
///     for (const JsonReader& item : root.requiredArray(u"pullRequests"_s).elements())
///         qint64 total = item.requiredObject(u"reviews"_s).requiredInteger(u"total"_s);
class JsonReader {
public:
    /// A reader on a copy of `value`, whose paths start with `path` ("" for a root).
    explicit JsonReader(const QJsonValue& value, QString path = {});

    /// Parses a whole JSON document (RFC 8259, UTF-8) with an object or array at the top;
    /// anything else, or a syntax error, throws DecodingError with an empty path.
    static JsonReader parse(QByteArrayView json);

    /// The value as a QJsonValue (built on each call; undefined when absent).
    QJsonValue value() const;
    /// Where this value is, e.g. "pullRequests[3].reviews.total"; built on each call.
    QString path() const;

    /// The value is a missing member or a JSON null.
    bool isAbsent() const;

    // Descending. member() requires this value to be an object; element() and elements()
    // require an array. The child may be absent (member(), or element() past the end): its
    // typed reads then fail with "missing" at the child's path. Of duplicate member names
    // the last one counts.
    JsonReader member(const QString& name) const;
    JsonReader element(qsizetype index) const;
    QList<JsonReader> elements() const;
    /// Number of elements of an array or members of an object.
    qsizetype size() const;
    /// Member names of an object, in document order.
    QStringList memberNames() const;
    /// True when the object has the member with a non-null value.
    bool has(const QString& name) const;

    bool isString() const;
    bool isBool() const;
    bool isNumber() const;
    bool isObject() const;
    bool isArray() const;

    // Typed reads of this value. Each throws DecodingError when the value is absent or of
    // another JSON type.
    QString toString() const;
    bool toBool() const;
    /// A JSON number with an integral value that fits in 64 bits ("3", "3.0", "1e3");
    /// 1.5 or 1e300 fail.
    qint64 toInteger() const;
    double toDouble() const;
    /// A string holding a valid, absolute address.
    QUrl toUrl() const;
    /// An RFC 3339 date-time string, see parseJsonDate(); returned in UTC.
    QDateTime toDateTime() const;
    /// Requires an object; returns this reader.
    JsonReader toObject() const;
    /// Requires an array; returns this reader.
    JsonReader toArray() const;

    // Members of this object: required (missing, null or mistyped fails) and optional
    // (absent or null gives no value; present but mistyped fails).
    QString requiredString(const QString& name) const;
    std::optional<QString> optionalString(const QString& name) const;
    bool requiredBool(const QString& name) const;
    std::optional<bool> optionalBool(const QString& name) const;
    qint64 requiredInteger(const QString& name) const;
    std::optional<qint64> optionalInteger(const QString& name) const;
    double requiredDouble(const QString& name) const { return lookUp(name).toDouble(); }
    std::optional<double> optionalDouble(const QString& name) const;
    QUrl requiredUrl(const QString& name) const { return lookUp(name).toUrl(); }
    std::optional<QUrl> optionalUrl(const QString& name) const;
    QDateTime requiredDateTime(const QString& name) const { return lookUp(name).toDateTime(); }
    std::optional<QDateTime> optionalDateTime(const QString& name) const;
    JsonReader requiredObject(const QString& name) const;
    std::optional<JsonReader> optionalObject(const QString& name) const;
    JsonReader requiredArray(const QString& name) const;
    std::optional<JsonReader> optionalArray(const QString& name) const;

    /// Reads each element of this array with `read(const JsonReader&)`, in order.
    template <typename Read>
    auto mapElements(Read read) const -> QList<decltype(read(std::declval<const JsonReader&>()))> {
        QList<decltype(read(std::declval<const JsonReader&>()))> result;
        const qsizetype count = toArray().size();
        result.reserve(count);
        // One reader moved from element to element: copies that `read` keeps are its own.
        JsonReader item(m_document, -1, m_node, QString());
        for (qsizetype index = 0; index < count; ++index) {
            item.m_node = elementNode(index);
            result.append(read(std::as_const(item)));
        }
        return result;
    }

    /// Throws DecodingError at this reader's path.
    [[noreturn]] void fail(const QString& reason) const;

private:
    JsonReader(std::shared_ptr<const JsonDocumentData> document, qint32 node, qint32 parent,
               QString missingName);

    /// A reader on the member `name` (absent when there is none) that does not share the
    /// document: only for reads that end before this reader does, and never handed out.
    JsonReader lookUp(const QString& name) const;
    qint32 memberNode(QStringView name) const;
    qint32 elementNode(qsizetype index) const;
    int type() const;
    QString typeName() const;
    [[noreturn]] void failType(const char* expected) const;

    std::shared_ptr<const JsonDocumentData> m_document;
    qint32 m_node = -1;   // -1: absent
    qint32 m_parent = -1; // for an absent member: the object it was looked up in
    QString m_missingName;
};

/// Parses an RFC 3339 date-time: "2026-01-02T03:04:05Z", "2026-01-02T03:04:05+02:00", with
/// optional fractional seconds (kept to the millisecond). Anything else (no zone, a space for
/// "T", out-of-range fields, trailing text) gives no value. The result is in UTC.
std::optional<QDateTime> parseJsonDate(QStringView text);

/// Writes a point in time as "yyyy-MM-ddTHH:mm:ssZ" in UTC, truncated to the second.
QString formatJsonDate(const QDateTime& dateTime);
