/*
 * Keeps settings as QVariants in a hash, where the variant's type decides which typed read sees a
 * value. The typed setters go through record(), which changes the hash and appends to the write
 * log; setStoredValue() changes the hash alone, so a test can seed data and then see just the
 * writes made after it.
 */
#include "support/platform/FakeUserDefaults.h"

#include <algorithm>

namespace {

// An absent key arrives here as an invalid QVariant and falls to the default case, so contains()
// needs no separate lookup.
bool isSupportedKind(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::QString:
    case QMetaType::QStringList:
        return true;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid();
    default:
        return false;
    }
}

} // namespace

std::optional<QStringList> FakeUserDefaults::stringArray(const QString& key) const {
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return value.toStringList();
}

bool FakeUserDefaults::boolValue(const QString& key) const {
    const QVariant value = m_values.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Compares the exact type and never converts: a seeded int 5 has type Int, not LongLong, and reads
// as 0, although toLongLong() would give 5.
qint64 FakeUserDefaults::integer(const QString& key) const {
    const QVariant value = m_values.value(key);
    return value.typeId() == QMetaType::LongLong ? value.toLongLong() : 0;
}

std::optional<QString> FakeUserDefaults::string(const QString& key) const {
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> FakeUserDefaults::date(const QString& key) const {
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime().toUTC();
}

bool FakeUserDefaults::contains(const QString& key) const {
    return isSupportedKind(m_values.value(key));
}

void FakeUserDefaults::setStringArray(const QString& key, const QStringList& value) {
    record(key, QVariant(value));
}

void FakeUserDefaults::setBool(const QString& key, bool value) {
    record(key, QVariant(value));
}

void FakeUserDefaults::setInteger(const QString& key, qint64 value) {
    record(key, QVariant(value));
}

void FakeUserDefaults::setString(const QString& key, const QString& value) {
    record(key, QVariant(value));
}

void FakeUserDefaults::setDate(const QString& key, const QDateTime& value) {
    // The real store keeps milliseconds in UTC; so does the fake.
    record(key, QVariant(QDateTime::fromMSecsSinceEpoch(value.toMSecsSinceEpoch(), Qt::UTC)));
}

// Logged even when the key was absent, so the log shows the calls made, not the changes they
// caused.
void FakeUserDefaults::remove(const QString& key) {
    m_values.remove(key);
    m_writes.append(Write{key, QVariant()});
}

void FakeUserDefaults::setStoredValue(const QString& key, const QVariant& value) {
    m_values.insert(key, value);
}

QVariant FakeUserDefaults::storedValue(const QString& key) const {
    return m_values.value(key);
}

QStringList FakeUserDefaults::storedKeys() const {
    QStringList keys = m_values.keys();
    // QHash gives its keys in no defined order; sorting lets a test compare the list directly.
    std::sort(keys.begin(), keys.end());
    return keys;
}

QStringList FakeUserDefaults::writtenKeys() const {
    QStringList keys;
    for (const Write& write : m_writes)
        keys.append(write.key);
    return keys;
}

void FakeUserDefaults::record(const QString& key, const QVariant& value) {
    m_values.insert(key, value);
    m_writes.append(Write{key, value});
}
