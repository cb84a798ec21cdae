#include "pull_request_model/StackBuilder.h"

#include "pull_request_model/PullRequestOrdering.h"

#include <QHashFunctions>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int noRecord = -1;

/// The ordering's inputs, computed once per record so that sorting does not rebuild storage
/// keys or re-derive ranks in every comparison.
struct OrderKey {
    int stateRank;
    int checksRank;
    int reviewRank;
    qint64 updatedAt;
};

/// The records whose head is one branch: the first two, and how many there are in all.
struct HeadEntry {
    int first = noRecord;
    int second = noRecord;
    int count = 0;
};

enum class Warning : unsigned char { none, ambiguous, cyclic };

/// An open-addressing table from a precomputed hash to a small integer, for the two working
/// maps that every record passes through; cheaper than QHash because keys are neither copied
/// nor hashed twice. `same` tells whether a stored value stands for the key looked up.
class FlatIndex {
public:
    explicit FlatIndex(qsizetype expected) {
        std::size_t capacity = 16;
        while (capacity < std::size_t(expected) * 2)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
    }

    /// The value stored for the key, or a fresh slot holding noRecord to be filled in.
    template <typename Same> int& find(size_t fullHash, Same same) {
        const quint32 hash = fold(fullHash);
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (slot.value == noRecord) {
                slot.hash = hash;
                return slot.value;
            }
            if (slot.hash == hash && same(slot.value))
                return slot.value;
        }
    }

    template <typename Same> int lookup(size_t fullHash, Same same) const {
        const quint32 hash = fold(fullHash);
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.value == noRecord)
                return noRecord;
            if (slot.hash == hash && same(slot.value))
                return slot.value;
        }
    }

private:
    // Eight-byte slots keep the table small enough to stay in the cache for longer.
    struct Slot {
        quint32 hash = 0;
        int value = noRecord;
    };

    static quint32 fold(size_t hash) { return quint32(hash ^ (quint64(hash) >> 32)); }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

} // namespace

QString StackBuilder::ambiguousBaseWarning() {
    return u"Ambiguous base branch"_s;
}

QString StackBuilder::cyclicDependencyWarning() {
    return u"Cyclic branch dependency"_s;
}

QList<PullRequestRow> StackBuilder::rows(const QList<PullRequest>& input) {
    // 1. One record per identity: the latest update wins, the earliest of equals.
    std::vector<const PullRequest*> records;
    records.reserve(std::size_t(input.size()));
    {
        FlatIndex byID(input.size());
        for (const PullRequest& pullRequest : input) {
            const PullRequestID& id = pullRequest.id();
            const size_t hash = qHashMulti(0, id.repository, id.number);
            int& slot = byID.find(hash, [&](int index) { return records[index]->id() == id; });
            if (slot == noRecord) {
                slot = int(records.size());
                records.push_back(&pullRequest);
                continue;
            }
            const PullRequest*& stored = records[std::size_t(slot)];
            if (stored->updatedAt() < pullRequest.updatedAt())
                stored = &pullRequest;
        }
    }
    const int count = int(records.size());

    // 2. Group by head branch. Everything later passes need from a record (its base's hash,
    // its order key) is taken here too, while the record is at hand: big inputs do not fit
    // in the cache, and every further visit to a record costs a miss.
    std::vector<HeadEntry> heads;
    heads.reserve(std::size_t(count));
    FlatIndex byHead(count);
    std::vector<size_t> baseHashes(static_cast<std::size_t>(count));
    std::vector<OrderKey> keys;
    keys.reserve(std::size_t(count));
    for (int index = 0; index < count; ++index) {
        const PullRequest& record = *records[std::size_t(index)];
        const PullRequestOrdering::SortKey key = PullRequestOrdering::sortKey(record);
        keys.push_back(OrderKey{key.stateRank, key.checksRank, key.reviewRank,
                                record.updatedAt().toMSecsSinceEpoch()});
        baseHashes[std::size_t(index)] = qHash(record.base());
        const BranchReference& head = record.head();
        int& slot = byHead.find(qHash(head), [&](int entry) {
            return records[std::size_t(heads[std::size_t(entry)].first)]->head() == head;
        });
        if (slot == noRecord) {
            slot = int(heads.size());
            heads.push_back(HeadEntry{index, noRecord, 1});
            continue;
        }
        HeadEntry& entry = heads[std::size_t(slot)];
        if (entry.count == 1)
            entry.second = index;
        ++entry.count;
    }

    // 3. Link each record to the one record (other than itself) whose head is its base.
    std::vector<int> parentOf(std::size_t(count), noRecord);
    std::vector<Warning> warnings(std::size_t(count), Warning::none);
    for (int index = 0; index < count; ++index) {
        const int found = byHead.lookup(baseHashes[std::size_t(index)], [&](int entry) {
            return records[std::size_t(heads[std::size_t(entry)].first)]->head() ==
                   records[std::size_t(index)]->base();
        });
        if (found == noRecord)
            continue;
        const HeadEntry& entry = heads[std::size_t(found)];
        const bool includesSelf = entry.first == index || entry.second == index;
        const int candidates = entry.count - (includesSelf ? 1 : 0);
        if (candidates == 1)
            parentOf[std::size_t(index)] = entry.first == index ? entry.second : entry.first;
        else if (candidates > 1)
            warnings[std::size_t(index)] = Warning::ambiguous;
    }

    // 4. Find every record on a cycle of links, then cut all of their links. Each record is
    // walked once: a walk stops at a record explored by an earlier walk.
    {
        enum : unsigned char { unexplored, onWalk, explored };
        std::vector<unsigned char> visit(count, unexplored);
        std::vector<int> positionOnWalk(count, 0);
        std::vector<char> onCycle(count, 0);
        std::vector<int> walk;
        for (int start = 0; start < count; ++start) {
            if (visit[start] != unexplored)
                continue;
            walk.clear();
            int current = start;
            while (current != noRecord && visit[current] == unexplored) {
                visit[current] = onWalk;
                positionOnWalk[current] = int(walk.size());
                walk.push_back(current);
                current = parentOf[current];
            }
            if (current != noRecord && visit[current] == onWalk) {
                for (std::size_t i = positionOnWalk[current]; i < walk.size(); ++i)
                    onCycle[walk[i]] = 1;
            }
            for (int member : walk)
                visit[member] = explored;
        }
        for (int index = 0; index < count; ++index) {
            if (!onCycle[index])
                continue;
            parentOf[index] = noRecord;
            warnings[index] = Warning::cyclic;
        }
    }

    // 5. Children lists, laid out contiguously per parent.
    std::vector<int> childStart(count + 1, 0);
    std::vector<int> roots;
    for (int index = 0; index < count; ++index) {
        if (parentOf[index] == noRecord)
            roots.push_back(index);
        else
            ++childStart[parentOf[index] + 1];
    }
    for (int index = 0; index < count; ++index)
        childStart[index + 1] += childStart[index];
    std::vector<int> children(childStart[count]);
    {
        std::vector<int> fill(childStart.begin(), childStart.end() - 1);
        for (int index = 0; index < count; ++index) {
            if (parentOf[index] != noRecord)
                children[fill[parentOf[index]]++] = index;
        }
    }

    // 6. Order roots and siblings.
    // Storage keys only break full ties, so each is built the first time one is needed.
    std::vector<QString> storageKeys(static_cast<std::size_t>(count));
    const auto storageKey = [&](int index) -> const QString& {
        QString& key = storageKeys[std::size_t(index)];
        if (key.isNull())
            key = records[std::size_t(index)]->id().storageKey();
        return key;
    };
    const auto before = [&keys, &storageKey](int left, int right) {
        const OrderKey& a = keys[std::size_t(left)];
        const OrderKey& b = keys[std::size_t(right)];
        if (a.stateRank != b.stateRank)
            return a.stateRank < b.stateRank;
        if (a.checksRank != b.checksRank)
            return a.checksRank < b.checksRank;
        if (a.reviewRank != b.reviewRank)
            return a.reviewRank < b.reviewRank;
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return PullRequestOrdering::compareByScalarValues(storageKey(left), storageKey(right)) < 0;
    };
    std::stable_sort(roots.begin(), roots.end(), before);
    for (int index = 0; index < count; ++index) {
        const auto first = children.begin() + childStart[index];
        const auto last = children.begin() + childStart[index + 1];
        if (last - first > 1)
            std::stable_sort(first, last, before);
    }

    // 7. Emit depth-first in pre-order.
    const QString ambiguous = ambiguousBaseWarning();
    const QString cyclic = cyclicDependencyWarning();
    QList<PullRequestRow> result;
    result.reserve(count);
    std::vector<std::pair<int, qint64>> stack;
    stack.reserve(count);
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        stack.emplace_back(*root, 0);
    while (!stack.empty()) {
        const auto [index, depth] = stack.back();
        stack.pop_back();
        const int firstChild = childStart[index];
        const int endChild = childStart[index + 1];
        std::optional<QString> warning;
        switch (warnings[index]) {
        case Warning::none:
            break;
        case Warning::ambiguous:
            warning = ambiguous;
            break;
        case Warning::cyclic:
            warning = cyclic;
            break;
        }
        result.append(
            PullRequestRow(*records[index], depth, endChild > firstChild, std::move(warning)));
        for (int child = endChild - 1; child >= firstChild; --child)
            stack.emplace_back(children[child], depth + 1);
    }
    return result;
}
