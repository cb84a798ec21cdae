#include "platform/JsonUserDefaults.h"

#include "platform/PlatformLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cmath>

namespace {

const QLatin1String dateMember("date");

bool isStringArray(const QJsonArray& array) {
    for (const QJsonValue& element : array) {
        if (!element.isString())
            return false;
    }
    return true;
}

/// The value of one JSON entry of a kind we read, or an invalid QVariant.
QVariant knownValueFromJson(const QJsonValue& json) {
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

/// The stored value of one JSON entry; an entry whose form is none of ours is kept as its
/// QJsonValue, which every read takes for an absent key and every write puts back unchanged.
QVariant valueFromJson(const QJsonValue& json) {
    QVariant value = knownValueFromJson(json);
    if (!value.isValid())
        return QVariant(json);
    return value;
}

/// The JSON form of a value of a kind we read; nothing for anything else, also for an entry
/// kept as it was read.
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

/// A free name beside `path` for a damaged copy of it: "<path>.damaged-<UTC time>", with
/// "-2", "-3", ... added when that is taken.
QString damagedName(const QString& path, int attempt) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString name = path + QStringLiteral(".damaged-") + stamp;
    if (attempt > 1)
        name += QLatin1Char('-') + QString::number(attempt);
    return name;
}

/// Moves the file at `path`, which could not be read for `reason`, aside unchanged, never
/// over another file: QFile::rename() does not replace one, so a name taken meanwhile only
/// moves on to the next.
void moveAside(const QString& path, const QString& reason) {
    constexpr int attempts = 100;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QString target = damagedName(path, attempt);
        QFile file(path);
        if (file.rename(target)) {
            qCWarning(lcPlatform).noquote()
                << "The settings file" << path << "could not be read (" + reason + ");"
                << "it was moved to" << target << "and the settings start from their defaults.";
            return;
        }
        if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
            qCWarning(lcPlatform).noquote()
                << "The settings file" << path << "could not be read (" + reason + "),"
                << "nor moved aside:" << file.errorString();
            return;
        }
    }
    qCWarning(lcPlatform).noquote()
        << "The settings file" << path << "could not be read (" + reason + "),"
        << "and every name to move it to is taken.";
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray content = device.readAll();
    // A file that was never written (or is empty) simply holds no keys.
    if (content.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), valueFromJson(it.value()));
        return true;
    }
    // QSettings reads the file before each write and then writes only what it read: a file
    // it cannot read would be replaced by the defaults. It holds what the user set (a hand
    // edit with one comma too many, say), so it is kept, under another name, before that.
    const QString reason = error.error != QJsonParseError::NoError
                               ? QStringLiteral("not valid JSON: ") + error.errorString()
                               : QStringLiteral("no JSON object");
    if (const auto* file = qobject_cast<QFile*>(&device))
        moveAside(file->fileName(), reason);
    return false;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().typeId() == QMetaType::QJsonValue)
            object.insert(it.key(), it.value().toJsonValue());
        else if (const auto json = jsonFromValue(it.value()))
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
        qCWarning(lcPlatform) << "could not write the settings file" << m_settings->fileName();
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
