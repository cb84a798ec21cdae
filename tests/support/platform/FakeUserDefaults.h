#pragma once

#include "platform/UserDefaults.h"

#include <QHash>
#include <QList>
#include <QVariant>

/// In-memory UserDefaults with the same strict kinds as the real one: a QVariant of type
/// bool, qint64, QString, QStringList or QDateTime is a value; anything else (seeded through
/// setStoredValue to stand for a value of a foreign kind) reads as absent everywhere, as the
/// real store's reads do. Every write and removal is recorded in order.
class FakeUserDefaults : public UserDefaults {
public:
    struct Write {
        QString key;
        /// Invalid for a removal.
        QVariant value;

        friend bool operator==(const Write&, const Write&) = default;
    };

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

    /// Seeds a value without recording a write (any QVariant, also of a foreign kind).
    void setStoredValue(const QString& key, const QVariant& value);
    /// The raw stored value; invalid when absent.
    QVariant storedValue(const QString& key) const;
    QStringList storedKeys() const;

    QList<Write> writes() const { return m_writes; }
    /// The keys written or removed, in order, repeated when written again.
    QStringList writtenKeys() const;
    void clearWrites() { m_writes.clear(); }

private:
    void record(const QString& key, const QVariant& value);

    QHash<QString, QVariant> m_values;
    QList<Write> m_writes;
};
