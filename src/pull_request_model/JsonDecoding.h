#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <QUrl>

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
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

struct JsonDocument;

/// Strict, path-aware reading of JSON. The document is parsed and checked as a whole by
/// simdjson (syntax, UTF-8, escapes) before anything is read, so a fault anywhere in it is the
/// error given. A reader is a cursor on one value (possibly absent) of that document: every
/// typed read either returns a value of exactly the expected JSON type or throws
/// DecodingError naming the value's path; nothing is coerced. "Optional" reads treat an absent
/// member and a JSON null alike as no value. Readers are cheap to copy; they share the parsed
/// document, which stays alive as long as any reader on it, except that the readers given to
/// the callbacks of mapElements() and forEachMember(), and those taken from them, only borrow
/// it: they are valid while the reader they come from is. A document is read on one thread at
/// a time.
///
///     JsonReader root = JsonReader::parse(bytes);
///     for (const JsonReader& item : root.requiredArray(u"pullRequests").elements())
///         qint64 total = item.requiredObject(u"reviews").requiredInteger(u"total");
class JsonReader {
public:
    /// Parses a whole document (RFC 8259, UTF-8) with an object or an array at the top; the
    /// paths of its values start with `rootPath`. Anything else (a syntax error, invalid
    /// UTF-8, an escaped surrogate without its pair, nesting deeper than 1024) throws
    /// DecodingError with an empty path, whose reason starts with "not valid JSON: ".
    static JsonReader parse(QByteArrayView json, QString rootPath = {});
    /// The same for the bytes of an array, which are read where they are when the array has
    /// room after them for the padding simdjson reads past the end (a view's bytes, and those
    /// of an array without that room, are copied first). A template only so that a literal
    /// goes to the overload above.
    template <typename Bytes>
    requires std::same_as<Bytes, QByteArray>
    static JsonReader parse(const Bytes& json, QString rootPath = {}) {
        return parseBytes(json, std::move(rootPath));
    }

    /// A reader on `value` (absent when undefined), written out by Qt and parsed as above.
    explicit JsonReader(const QJsonValue& value, QString rootPath = {});

    /// Where this value is, e.g. "pullRequests[3].reviews.total"; worked out on each call.
    QString path() const;

    /// The value is a missing member or a JSON null.
    bool isAbsent() const { return m_presence != Presence::value; }

    /// The member `name` of this object (which it must be), or an absent reader whose typed
    /// reads fail with "missing" at the member's path. Of duplicate names the last one counts.
    JsonReader member(QStringView name) const;
    /// The members `names` (ASCII literals) of this object, each as member() finds it, in one
    /// pass: for records that take their members by name.
    ///
    ///     const auto [number, title] = object.members({"number"_L1, "title"_L1});
    template <std::size_t count>
    std::array<JsonReader, count> members(const QLatin1StringView (&names)[count]) const;
    /// The elements of this array (which it must be), in order.
    QList<JsonReader> elements() const;

    /// Reads each element of this array with `read(const JsonReader&)`, in order.
    template <typename Read>
    auto mapElements(Read read) const -> QList<decltype(read(std::declval<const JsonReader&>()))>;

    /// Calls `visit(QByteArrayView name, const JsonReader& value)` for each member of this
    /// object (which it must be), in document order, duplicates included; the name is UTF-8.
    /// For records that take most of their members, one pass instead of a lookup each.
    template <typename Visit> void forEachMember(Visit visit) const;

    // Typed reads of this value. Each throws DecodingError when the value is absent or of
    // another JSON type.
    QString toString() const;
    bool toBool() const;
    /// A JSON number with an integral value that fits in 64 bits ("3", "3.0", "1e3");
    /// 1.5 or 1e300 fail.
    qint64 toInteger() const;
    /// A string holding a valid, absolute address.
    QUrl toUrl() const;
    /// An RFC 3339 date-time string, see parseJsonDate(); returned in UTC.
    QDateTime toDateTime() const;
    /// Requires an object; returns this reader.
    JsonReader toObject() const;
    /// Requires an array; returns this reader.
    JsonReader toArray() const;

    /// toString() of a value whose texts mostly come from the small fixed set `words` (state
    /// words, type names; ASCII): one of them is given as that very string, so that reading it
    /// makes, looks up and counts nothing. Any other text reads as toString() gives it.
    QString toString(std::span<const QString> words) const;

    // The same reads, giving no value for an absent value or a JSON null.
    std::optional<QString> toOptionalString() const {
        return orNone<QString>(&JsonReader::toString);
    }
    std::optional<QString> toOptionalString(std::span<const QString> words) const {
        if (isAbsent())
            return std::nullopt;
        return toString(words);
    }
    std::optional<bool> toOptionalBool() const { return orNone(&JsonReader::toBool); }
    std::optional<qint64> toOptionalInteger() const { return orNone(&JsonReader::toInteger); }
    std::optional<QUrl> toOptionalUrl() const { return orNone(&JsonReader::toUrl); }
    std::optional<QDateTime> toOptionalDateTime() const { return orNone(&JsonReader::toDateTime); }

    // Members of this object, as member() finds them: required (missing, null or mistyped
    // fails) and optional (absent or null gives no value; present but mistyped fails).
    QString requiredString(QStringView name) const { return member(name).toString(); }
    std::optional<QString> optionalString(QStringView name) const {
        return member(name).toOptionalString();
    }
    bool requiredBool(QStringView name) const { return member(name).toBool(); }
    std::optional<bool> optionalBool(QStringView name) const {
        return member(name).toOptionalBool();
    }
    qint64 requiredInteger(QStringView name) const { return member(name).toInteger(); }
    std::optional<qint64> optionalInteger(QStringView name) const {
        return member(name).toOptionalInteger();
    }
    QUrl requiredUrl(QStringView name) const { return member(name).toUrl(); }
    std::optional<QUrl> optionalUrl(QStringView name) const { return member(name).toOptionalUrl(); }
    QDateTime requiredDateTime(QStringView name) const { return member(name).toDateTime(); }
    std::optional<QDateTime> optionalDateTime(QStringView name) const {
        return member(name).toOptionalDateTime();
    }
    JsonReader requiredObject(QStringView name) const { return member(name).toObject(); }
    std::optional<JsonReader> optionalObject(QStringView name) const;
    JsonReader requiredArray(QStringView name) const { return member(name).toArray(); }
    std::optional<JsonReader> optionalArray(QStringView name) const;

    /// Throws DecodingError at this reader's path.
    [[noreturn]] void fail(const QString& reason) const;
    /// For a required member `name` that this object lacks: throws DecodingError at the
    /// member's path, "missing (expected <expected>)".
    [[noreturn]] void failMissing(QStringView name, const char* expected) const;

    /// simdjson's handle of a value, a (document, tape position) pair, kept opaque so that the
    /// library's header is read by one source file only.
    using Handle = std::array<std::uintptr_t, 2>;

private:
    enum class Presence : quint8 { missing, null, value };

    explicit JsonReader(std::shared_ptr<const JsonDocument> document);
    static JsonReader parseBytes(QByteArray json, QString rootPath);
    /// The reader on the root of a document just parsed.
    static JsonReader onRoot(std::shared_ptr<JsonDocument> document);
    /// Puts this reader on `value`, which is there.
    void point(const Handle& value);

    template <typename T> std::optional<T> orNone(T (JsonReader::*read)() const) const {
        if (isAbsent())
            return std::nullopt;
        return (this->*read)();
    }

    /// The value of the member `name`, the last of several; none when there is none.
    std::optional<Handle> find(QStringView name) const;
    /// find() of each of `count` names at once, into `values`.
    void findMembers(const QLatin1StringView* names, std::size_t count,
                     std::optional<Handle>* values) const;
    /// The reader member() gives for `name` with the value found for it.
    JsonReader child(QLatin1StringView name, const std::optional<Handle>& value) const;
    /// A reader on `value` that counts no reference to the document: valid while this one is.
    JsonReader borrowed(const Handle& value) const;

    using ElementVisitor = void (*)(void* context, const JsonReader& element);
    using MemberVisitor = void (*)(void* context, QByteArrayView name, const JsonReader& value);
    void requireObject() const;
    void requireArray() const;
    qsizetype arraySize() const;
    void visitElements(ElementVisitor visit, void* context) const;
    void visitMembers(MemberVisitor visit, void* context) const;
    [[noreturn]] void failType(const char* expected) const;
    /// The UTF-8 bytes of this string value, held by the document; fails as `expected` for any
    /// other value.
    std::string_view utf8Text(const char* expected) const;

    /// Owns the document, or only points to it for a reader that borrows it.
    std::shared_ptr<const JsonDocument> m_document;
    /// The value; for a missing member, the object it was looked up in.
    Handle m_value{};
    Presence m_presence = Presence::missing;
    /// A missing member's name (both null for a missing root): a name given to members(), a
    /// literal, is kept as it is; one given to member() is copied.
    QLatin1StringView m_missingLiteral;
    QString m_missingName;
};

template <std::size_t count>
std::array<JsonReader, count> JsonReader::members(const QLatin1StringView (&names)[count]) const {
    std::array<std::optional<Handle>, count> values;
    findMembers(names, count, values.data());
    return [&]<std::size_t... index>(std::index_sequence<index...>) {
        return std::array<JsonReader, count>{child(names[index], values[index])...};
    }
    (std::make_index_sequence<count>());
}

template <typename Read>
auto JsonReader::mapElements(Read read) const
    -> QList<decltype(read(std::declval<const JsonReader&>()))> {
    using Element = decltype(read(std::declval<const JsonReader&>()));
    struct Context {
        Read& read;
        QList<Element> result;
    } context{read, {}};
    context.result.reserve(arraySize());
    visitElements(
        [](void* opaque, const JsonReader& element) {
            Context& context = *static_cast<Context*>(opaque);
            context.result.append(context.read(element));
        },
        &context);
    return std::move(context.result);
}

template <typename Visit> void JsonReader::forEachMember(Visit visit) const {
    visitMembers([](void* opaque, QByteArrayView name,
                    const JsonReader& value) { (*static_cast<Visit*>(opaque))(name, value); },
                 &visit);
}

/// Whether a member name given by forEachMember() is `literal`.
template <qsizetype size> bool isName(QByteArrayView name, const char (&literal)[size]) {
    return name.size() == size - 1 && std::memcmp(name.data(), literal, size - 1) == 0;
}

/// Parses an RFC 3339 date-time: "2026-01-02T03:04:05Z", "2026-01-02T03:04:05+02:00", with
/// optional fractional seconds (kept to the millisecond). Anything else (no zone, a space for
/// "T", out-of-range fields, trailing text, a time whose year in UTC is not 0000 to 9999)
/// gives no value. The result is in UTC.
std::optional<QDateTime> parseJsonDate(QStringView text);

/// Writes a point in time as "yyyy-MM-ddTHH:mm:ssZ" in UTC, truncated to the second.
QString formatJsonDate(const QDateTime& dateTime);
