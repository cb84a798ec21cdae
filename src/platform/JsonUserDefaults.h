#pragma once

#include "platform/UserDefaults.h"

#include <QSettings>

#include <memory>

/// UserDefaults kept in a JSON file through QSettings, written to disk after every change.
///
/// The file is one JSON object from key to value. A value's JSON form gives its kind:
/// true/false is a Boolean, an integral number an integer, a string a text, an array of
/// strings an array of texts, and an object with the one member "date" (ISO 8601 in UTC with
/// milliseconds, e.g. {"date": "2026-05-01T12:00:00.000Z"}) a date. Entries of any other form
/// (null, 2.5, other arrays and objects, a later version's values) read as absent keys and are
/// written back exactly as they were. A file that cannot be read as a JSON object is moved
/// aside unchanged, to "<file>.damaged-<UTC time>" (never over another file), before anything
/// is written; the store then starts from no keys, and the log says where the file went.
class JsonUserDefaults : public UserDefaults {
public:
    /// The application's own file, $XDG_CONFIG_HOME/app.brindlecot.Brindlecot/settings.json.
    JsonUserDefaults();
    /// Keeps the values in `filePath`; missing folders are created on the first write.
    explicit JsonUserDefaults(const QString& filePath);
    ~JsonUserDefaults() override;

    static QString defaultFilePath();
    QString filePath() const;

    std::optional<QStringList> stringArray(const QString& key) const override;
    bool boolValue(const QString& key) const override;
    qint64 integer(const QString& key) const override;
    std::optional<QString> string(const QString& key) const override;
    std::optional<QDateTime> date(const QString& key) const override;
    bool contains(const QString& key) const override;

    void setStringArray(const QString& key, const QStringList& value) override;
    void setBool(const QString& key, bool value) override;
    void setInteger(const QString& key, qint64 value) override;
    void setString(const QString& key, const QString& value) override;
    void setDate(const QString& key, const QDateTime& value) override;
    void remove(const QString& key) override;

private:
    QVariant stored(const QString& key) const;
    void store(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> m_settings;
};
