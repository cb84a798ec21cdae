#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <mutex>
#include <optional>

/// Required approving review counts of base branches by node id, remembered for 300
/// seconds of wall-clock time so that polling does not ask GitHub again on every refresh.
/// One cache per provider, shared by its copies, never written to disk. Each operation
/// runs whole under the cache's lock and never suspends, so callers never see a half-done
/// operation of another caller.
class BaseRuleCache {
public:
    /// The wall clock; tests put their own in its place.
    using Clock = std::function<QDateTime()>;

    struct Entry {
        /// Absent when the branch requires nothing or the id named nothing.
        std::optional<qint64> count;
        QDateTime loadedAt;
    };

    struct Lookup {
        /// Ids with a fresh entry that has a count.
        QHash<QString, qint64> counts;
        /// Ids without a fresh entry, in argument order.
        QStringList missing;
    };

    /// An empty cache reading `clock`, or the system's UTC wall clock when none is given.
    explicit BaseRuleCache(Clock clock = {});
    virtual ~BaseRuleCache() = default;

    /// Reads the clock once. A fresh entry without a count lands in neither result. An
    /// entry is fresh while less than 300 seconds have passed since it was stored, so an
    /// entry stored "in the future" (the clock was set back) stays fresh until the clock is
    /// 300 seconds past it again.
    virtual Lookup lookup(const QStringList& ids);

    /// Reads the clock once; every id gets a fresh entry with its count (absent included),
    /// replacing what it had.
    virtual void store(const QHash<QString, std::optional<qint64>>& counts);

private:
    bool isFresh(const Entry& entry, const QDateTime& now) const;

    Clock m_clock;
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};
