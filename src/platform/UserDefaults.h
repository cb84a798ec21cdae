#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

/// The application's store of small settings values, each kept with its kind (Boolean,
/// integer, text, array of texts, date). Every read is strict about the kind: a value
/// stored as another kind reads as if the key were absent. Writes take effect at once.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    /// The array of texts under `key`; nothing when the key is absent or holds another kind.
    virtual std::optional<QStringList> stringArray(const QString& key) const = 0;
    /// The Boolean under `key`; false when absent or of another kind.
    virtual bool boolValue(const QString& key) const = 0;
    /// The integer under `key`; 0 when absent or of another kind.
    virtual qint64 integer(const QString& key) const = 0;
    /// The text under `key`; nothing when absent or of another kind.
    virtual std::optional<QString> string(const QString& key) const = 0;
    /// The date under `key` (UTC); nothing when absent or of another kind.
    virtual std::optional<QDateTime> date(const QString& key) const = 0;
    /// True when any value of a supported kind is stored under `key`.
    virtual bool contains(const QString& key) const = 0;

    virtual void setStringArray(const QString& key, const QStringList& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setInteger(const QString& key, qint64 value) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    /// Stores `value` converted to UTC, with millisecond precision.
    virtual void setDate(const QString& key, const QDateTime& value) = 0;
    /// Removes `key`; nothing happens when it is absent.
    virtual void remove(const QString& key) = 0;
};
