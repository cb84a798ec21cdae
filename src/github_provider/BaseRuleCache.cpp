/*
 * Keeps counts by id with the time they were stored; lookup() splits ids into known counts and ids
 * to ask for, and store() files the replies. A stale entry is not removed but stays until store()
 * replaces it.
 */
#include "github_provider/BaseRuleCache.h"

#include <utility>

namespace {

constexpr qint64 freshnessMilliseconds = 300 * 1000;

} // namespace

BaseRuleCache::BaseRuleCache(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })) {}

bool BaseRuleCache::isFresh(const Entry& entry, const QDateTime& now) const {
    // At 299,999 ms an entry is still fresh, at 300,000 ms it is not.
    return entry.loadedAt.msecsTo(now) < freshnessMilliseconds;
}

BaseRuleCache::Lookup BaseRuleCache::lookup(const QStringList& ids) {
    const QDateTime now = m_clock();
    const std::lock_guard lock(m_mutex);
    Lookup result;
    for (const QString& id : ids) {
        const auto entry = m_entries.constFind(id);
        if (entry == m_entries.constEnd() || !isFresh(*entry, now)) {
            result.missing.append(id);
            continue;
        }
        if (entry->count)
            result.counts.insert(id, *entry->count);
    }
    return result;
}

void BaseRuleCache::store(const QHash<QString, std::optional<qint64>>& counts) {
    const QDateTime now = m_clock();
    const std::lock_guard lock(m_mutex);
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        m_entries.insert(it.key(), Entry{it.value(), now});
}
