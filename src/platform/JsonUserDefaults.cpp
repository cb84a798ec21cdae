#include "platform/JsonUserDefaults.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "brindlecot.platform.settings", QtWarningMsg)

const QLatin1String dateMember("date");

bool isStringArray(const QJsonArray& array) {
    for (const QJsonValue& element : array) {
        if (!element.isString())
            return false;
    }
    return true;
}

/// The stored value of one JSON entry, or an invalid QVariant when its form is none of ours.
QVariant valueFromJson(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double: {
        // Integers read exactly as written; a double with an integral value is taken as well.
        const QVariant number = json.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return number;
        const double value = json.toDouble();
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (!std::isfinite(value) || std::trunc(value) != value || value >= limit || value < -limit)
            return {};
        return static_cast<qint64>(value);
    }
    case QJsonValue::String:
        return json.toString();
    case QJsonValue::Array: {
        const QJsonArray array = json.toArray();
        if (!isStringArray(array))
            return {};
        QStringList texts;
        texts.reserve(array.size());
        for (const QJsonValue& element : array)
            texts.append(element.toString());
        return texts;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        if (object.size() != 1 || !object.value(dateMember).isString())
            return {};
        const QDateTime date =
            QDateTime::fromString(object.value(dateMember).toString(), Qt::ISODateWithMs);
        if (!date.isValid())
            return {};
        return date.toUTC();
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    }
    return {};
}

std::optional<QJsonValue> jsonFromValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QJsonValue(value.toLongLong());
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QStringList:
        return QJsonValue(QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return std::nullopt;
        return QJsonValue(QJsonObject{{dateMember, date.toUTC().toString(Qt::ISODateWithMs)}});
    }
    default:
        return std::nullopt;
    }
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray content = device.readAll();
    // A file that was never written (or is empty) simply holds no keys.
    if (content.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcSettings) << "settings file is not valid JSON, ignoring its content:"
                              << error.errorString();
        return false;
    }
    if (!document.isObject()) {
        qCWarning(lcSettings) << "settings file holds no JSON object, ignoring its content";
        return false;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = valueFromJson(it.value());
        if (value.isValid())
            map.insert(it.key(), value);
        else
            qCInfo(lcSettings) << "ignoring setting of unexpected kind:" << it.key();
    }
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (const auto json = jsonFromValue(it.value()))
            object.insert(it.key(), *json);
    }
    const QByteArray content = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(content) == content.size();
}

QSettings::Format jsonFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

} // namespace

JsonUserDefaults::JsonUserDefaults()
    : JsonUserDefaults(defaultFilePath()) {}

JsonUserDefaults::JsonUserDefaults(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, jsonFormat())) {}

JsonUserDefaults::~JsonUserDefaults() = default;

QString JsonUserDefaults::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/app.brindlecot.Brindlecot/settings.json");
}

QString JsonUserDefaults::filePath() const {
    return m_settings->fileName();
}

QVariant JsonUserDefaults::stored(const QString& key) const {
    return m_settings->value(key);
}

void JsonUserDefaults::store(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
    if (m_settings->status() == QSettings::AccessError)
        qCWarning(lcSettings) << "could not write the settings file" << m_settings->fileName();
}

std::optional<QStringList> JsonUserDefaults::stringArray(const QString& key) const {
    const QVariant value = stored(key);
    if (value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return value.toStringList();
}

bool JsonUserDefaults::boolValue(const QString& key) const {
    const QVariant value = stored(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

qint64 JsonUserDefaults::integer(const QString& key) const {
    const QVariant value = stored(key);
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return 0;
    return value.toLongLong();
}

std::optional<QString> JsonUserDefaults::string(const QString& key) const {
    const QVariant value = stored(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> JsonUserDefaults::date(const QString& key) const {
    const QVariant value = stored(key);
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime().toUTC();
}

bool JsonUserDefaults::contains(const QString& key) const {
    return jsonFromValue(stored(key)).has_value();
}

void JsonUserDefaults::setStringArray(const QString& key, const QStringList& value) {
    store(key, QVariant(value));
}

void JsonUserDefaults::setBool(const QString& key, bool value) {
    store(key, QVariant(value));
}

void JsonUserDefaults::setInteger(const QString& key, qint64 value) {
    store(key, QVariant(value));
}

void JsonUserDefaults::setString(const QString& key, const QString& value) {
    store(key, QVariant(value));
}

void JsonUserDefaults::setDate(const QString& key, const QDateTime& value) {
    // Milliseconds are what the file keeps, so memory holds no more than a re-read would.
    const QDateTime utc = value.toUTC();
    store(key, QVariant(QDateTime::fromMSecsSinceEpoch(utc.toMSecsSinceEpoch(), Qt::UTC)));
}

void JsonUserDefaults::remove(const QString& key) {
    m_settings->remove(key);
    m_settings->sync();
}
