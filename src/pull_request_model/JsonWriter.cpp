/*
 * Appends compact JSON text straight to one byte buffer, with no document tree in between. A
 * single flag carries the state: a value or a closing bracket sets it, an opening bracket or a key
 * clears it, and whatever comes next writes a comma first if it is set. Callers must balance begin
 * and end calls and write one value after each key, as nothing here checks the order.
 */
#include "pull_request_model/JsonWriter.h"

#include "pull_request_model/JsonDateText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>

void JsonWriter::separate() {
    if (m_needsComma)
        m_data.append(',');
}

void JsonWriter::beginObject() {
    separate();
    m_data.append('{');
    m_needsComma = false;
}

// No stack of containers is needed: a container just closed is itself an entry of its parent, so
// the flag is set even after an empty one.
void JsonWriter::endObject() {
    m_data.append('}');
    m_needsComma = true;
}

void JsonWriter::beginArray() {
    separate();
    m_data.append('[');
    m_needsComma = false;
}

void JsonWriter::endArray() {
    m_data.append(']');
    m_needsComma = true;
}

// The name goes through value() for its comma and escaping; clearing the flag then keeps a comma
// from following the colon. Two members come out as {"a":1,"b":2}.
void JsonWriter::key(QStringView name) {
    value(name);
    m_data.append(':');
    m_needsComma = false;
}

void JsonWriter::value(QStringView text) {
    static constexpr char hex[] = "0123456789abcdef";
    separate();
    // Room for the worst case (6 bytes for an escaped control character, 3 for any other
    // code unit), written straight into the buffer and trimmed afterwards.
    const qsizetype start = m_data.size();
    m_data.resize(start + text.size() * 6 + 2);
    // Taken after the resize, which may move the buffer; for the same reason the start is kept as
    // an offset.
    char* out = m_data.data() + start;
    *out++ = '"';
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    for (; unit != end; ++unit) {
        const char32_t c = *unit;
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            *out++ = char(c);
            continue;
        }
        if (c < 0x80) {
            *out++ = '\\';
            switch (c) {
            case u'"':
                *out++ = '"';
                break;
            case u'\\':
                *out++ = '\\';
                break;
            case u'\n':
                *out++ = 'n';
                break;
            case u'\r':
                *out++ = 'r';
                break;
            case u'\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = hex[c >> 4];
                *out++ = hex[c & 0xf];
                break;
            }
            continue;
        }
        char32_t point = c;
        const bool highSurrogate = c >= 0xD800 && c < 0xDC00;
        // The test against end must come before unit[1] is read, as a high surrogate may be the
        // last unit.
        if (highSurrogate && unit + 1 != end && unit[1] >= 0xDC00 && unit[1] < 0xE000) {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98
            // 80.
            point = 0x10000 + ((c - 0xD800) << 10) + (unit[1] - 0xDC00);
            // Passes the low surrogate, which would otherwise be written again as a lone one.
            ++unit;
        } else if (c >= 0xD800 && c < 0xE000) {
            point = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        if (point < 0x800) {
            *out++ = char(0xC0 | (point >> 6));
            *out++ = char(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            *out++ = char(0xE0 | (point >> 12));
            *out++ = char(0x80 | ((point >> 6) & 0x3F));
            *out++ = char(0x80 | (point & 0x3F));
        } else {
            *out++ = char(0xF0 | (point >> 18));
            *out++ = char(0x80 | ((point >> 12) & 0x3F));
            *out++ = char(0x80 | ((point >> 6) & 0x3F));
            *out++ = char(0x80 | (point & 0x3F));
        }
    }
    *out++ = '"';
    m_data.resize(out - m_data.constData());
    m_needsComma = true;
}

void JsonWriter::value(QLatin1StringView text) {
    // Only for texts known to need no escaping (state words, dates).
    separate();
    m_data.append('"');
    m_data.append(text.data(), text.size());
    m_data.append('"');
    m_needsComma = true;
}

void JsonWriter::value(bool flag) {
    separate();
    m_data.append(flag ? "true" : "false");
    m_needsComma = true;
}

void JsonWriter::value(qint64 number) {
    separate();
    // The longest qint64 takes 20 characters, sign included; to_chars adds no terminator, so the
    // length comes from result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    m_data.append(buffer, result.ptr - buffer);
    m_needsComma = true;
}

void JsonWriter::value(double number) {
    separate();
    // JSON has no NaN or infinity; 17 significant digits let a finite double read back unchanged.
    if (std::isfinite(number))
        m_data.append(QByteArray::number(number, 'g', 17));
    else
        m_data.append("null");
    m_needsComma = true;
}

void JsonWriter::value(const QDateTime& dateTime) {
    char buffer[32];
    const qsizetype length = writeJsonDate(dateTime, buffer);
    value(QLatin1StringView(buffer, length));
}

void JsonWriter::value(const QUrl& url) {
    value(url.toString(QUrl::FullyEncoded));
}

void JsonWriter::value(const QJsonValue& json) {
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
        m_data.append(
            QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact).chopped(1).sliced(1));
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

void JsonWriter::nullValue() {
    separate();
    m_data.append("null");
    m_needsComma = true;
}
