#include "pull_request_model/JsonWriter.h"

#include "pull_request_model/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

void JsonWriter::separate()
{
    if (m_needsComma)
        m_data.append(',');
}

void JsonWriter::beginObject()
{
    separate();
    m_data.append('{');
    m_needsComma = false;
}

void JsonWriter::endObject()
{
    m_data.append('}');
    m_needsComma = true;
}

void JsonWriter::beginArray()
{
    separate();
    m_data.append('[');
    m_needsComma = false;
}

void JsonWriter::endArray()
{
    m_data.append(']');
    m_needsComma = true;
}

void JsonWriter::key(QStringView name)
{
    value(name);
    m_data.append(':');
    m_needsComma = false;
}

void JsonWriter::value(QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    separate();
    const QByteArray utf8 = text.toUtf8();
    m_data.reserve(m_data.size() + utf8.size() + 2);
    m_data.append('"');
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            m_data.append("\\\"", 2);
            continue;
        case '\\':
            m_data.append("\\\\", 2);
            continue;
        case '\n':
            m_data.append("\\n", 2);
            continue;
        case '\r':
            m_data.append("\\r", 2);
            continue;
        case '\t':
            m_data.append("\\t", 2);
            continue;
        default:
            break;
        }
        if (byte < 0x20) {
            const char escape[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            m_data.append(escape, sizeof escape);
            continue;
        }
        m_data.append(c);
    }
    m_data.append('"');
    m_needsComma = true;
}

void JsonWriter::value(bool flag)
{
    separate();
    m_data.append(flag ? "true" : "false");
    m_needsComma = true;
}

void JsonWriter::value(qint64 number)
{
    separate();
    m_data.append(QByteArray::number(number));
    m_needsComma = true;
}

void JsonWriter::value(double number)
{
    separate();
    if (std::isfinite(number))
        m_data.append(QByteArray::number(number, 'g', 17));
    else
        m_data.append("null");
    m_needsComma = true;
}

void JsonWriter::value(const QDateTime& dateTime)
{
    value(formatJsonDate(dateTime));
}

void JsonWriter::value(const QUrl& url)
{
    value(url.toString(QUrl::FullyEncoded));
}

void JsonWriter::value(const QJsonValue& json)
{
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        nullValue();
        return;
    case QJsonValue::Bool:
        value(json.toBool());
        return;
    case QJsonValue::Double:
        separate();
        // A one-element array is the shortest way to have Qt format a lone number exactly.
        m_data.append(QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).chopped(1).sliced(1));
        m_needsComma = true;
        return;
    case QJsonValue::String:
        value(json.toString());
        return;
    case QJsonValue::Array:
        separate();
        m_data.append(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
        m_needsComma = true;
        return;
    case QJsonValue::Object:
        separate();
        m_data.append(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
        m_needsComma = true;
        return;
    }
}

void JsonWriter::nullValue()
{
    separate();
    m_data.append("null");
    m_needsComma = true;
}
