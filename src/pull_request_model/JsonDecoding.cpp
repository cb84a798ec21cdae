#include "pull_request_model/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <cstdio>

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

JsonReader::JsonReader(QJsonValue value, QString path)
    : m_value(std::move(value))
    , m_path(std::move(path))
{
}

JsonReader JsonReader::parse(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), u"not valid JSON: %1 at offset %2"_s.arg(error.errorString())
                                           .arg(error.offset));
    if (document.isObject())
        return JsonReader(document.object());
    if (document.isArray())
        return JsonReader(document.array());
    throw DecodingError(QString(), u"not a JSON object or array"_s);
}

QString JsonReader::childPath(const QString& name) const
{
    if (m_path.isEmpty())
        return name;
    return m_path + u'.' + name;
}

QString JsonReader::typeName() const
{
    switch (m_value.type()) {
    case QJsonValue::Null:
        return u"null"_s;
    case QJsonValue::Bool:
        return u"a Boolean"_s;
    case QJsonValue::Double:
        return u"a number"_s;
    case QJsonValue::String:
        return u"a string"_s;
    case QJsonValue::Array:
        return u"an array"_s;
    case QJsonValue::Object:
        return u"an object"_s;
    case QJsonValue::Undefined:
        return u"missing"_s;
    }
    return u"missing"_s;
}

void JsonReader::fail(const QString& reason) const
{
    throw DecodingError(m_path, reason);
}

void JsonReader::failType(const char* expected) const
{
    if (m_value.isUndefined())
        fail(u"missing (expected %1)"_s.arg(QLatin1StringView(expected)));
    fail(u"expected %1, found %2"_s.arg(QLatin1StringView(expected), typeName()));
}

JsonReader JsonReader::member(const QString& name) const
{
    if (!m_value.isObject())
        failType("an object");
    return JsonReader(m_value.toObject().value(name), childPath(name));
}

JsonReader JsonReader::element(qsizetype index) const
{
    if (!m_value.isArray())
        failType("an array");
    return JsonReader(m_value.toArray().at(index), m_path + u'[' + QString::number(index) + u']');
}

QList<JsonReader> JsonReader::elements() const
{
    if (!m_value.isArray())
        failType("an array");
    const QJsonArray array = m_value.toArray();
    QList<JsonReader> result;
    result.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index)
        result.append(JsonReader(array.at(index), m_path + u'[' + QString::number(index) + u']'));
    return result;
}

QStringList JsonReader::memberNames() const
{
    if (!m_value.isObject())
        failType("an object");
    return m_value.toObject().keys();
}

bool JsonReader::has(const QString& name) const
{
    return !member(name).isAbsent();
}

QString JsonReader::toString() const
{
    if (!m_value.isString())
        failType("a string");
    return m_value.toString();
}

bool JsonReader::toBool() const
{
    if (!m_value.isBool())
        failType("a Boolean");
    return m_value.toBool();
}

qint64 JsonReader::toInteger() const
{
    if (!m_value.isDouble())
        failType("an integer");
    // The parser keeps integral literals that fit as exact 64-bit integers; everything else
    // arrives as a double and must be integral and inside the 64-bit range.
    const QVariant variant = m_value.toVariant();
    if (variant.metaType().id() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = m_value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit
        || number >= limit)
        fail(u"expected an integer, found %1"_s.arg(number));
    return static_cast<qint64>(number);
}

double JsonReader::toDouble() const
{
    if (!m_value.isDouble())
        failType("a number");
    return m_value.toDouble();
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
    const QString text = toString();
    std::optional<QDateTime> dateTime = parseJsonDate(text);
    if (!dateTime)
        fail(u"not an RFC 3339 date-time: \"%1\""_s.arg(text));
    return *dateTime;
}

JsonReader JsonReader::toObject() const
{
    if (!m_value.isObject())
        failType("an object");
    return *this;
}

JsonReader JsonReader::toArray() const
{
    if (!m_value.isArray())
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

namespace {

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

    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QString formatJsonDate(const QDateTime& dateTime)
{
    const QDateTime utc = dateTime.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ",
                                     date.year(), date.month(), date.day(), time.hour(),
                                     time.minute(), time.second());
    return QString::fromLatin1(buffer, length);
}
