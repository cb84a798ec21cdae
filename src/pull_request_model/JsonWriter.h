#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <QUrl>

#include <optional>

/// Writes compact UTF-8 JSON text with members in the order they are written (QJsonObject
/// would sort them). The caller keeps the nesting right: begin/end pairs, and key() before
/// every value inside an object.
///
///     JsonWriter writer;
///     writer.beginObject();
///     writer.member(u"title"_s, title);
///     writer.endObject();
///     QByteArray text = writer.data();
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(QStringView name);

    void value(QStringView text);
    void value(const QString& text) { value(QStringView(text)); }
    void value(const char16_t* text) { value(QStringView(text)); }
    /// Written as it is, without escaping: only for texts known to be plain (words, dates).
    void value(QLatin1StringView text);
    void value(bool flag);
    void value(qint64 number);
    void value(int number) { value(qint64(number)); }
    /// Finite numbers only; NaN and infinities are written as null, as JSON has no form for them.
    void value(double number);
    /// formatJsonDate(): UTC, whole seconds, "Z".
    void value(const QDateTime& dateTime);
    /// The full address as a string.
    void value(const QUrl& url);
    /// Any QJsonValue, written as QJsonDocument would (objects with sorted keys).
    void value(const QJsonValue& json);
    void nullValue();

    template <typename T> void member(QStringView name, const T& v) {
        key(name);
        value(v);
    }
    /// Writes the member only when `v` holds a value.
    template <typename T> void optionalMember(QStringView name, const std::optional<T>& v) {
        if (v) {
            key(name);
            value(*v);
        }
    }

    /// The text written so far.
    const QByteArray& data() const { return m_data; }

private:
    void separate();

    QByteArray m_data;
    bool m_needsComma = false;
};
