#include "pull_request_model/StackBuilder.h"

#include "pull_request_model/PullRequestOrdering.h"

#include <QHash>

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
    QString storageKey;
};

/// The records whose head is one branch: the first two, and how many there are in all.
struct HeadEntry {
    int first = noRecord;
    int second = noRecord;
    int count = 0;
};

enum class Warning : unsigned char { none, ambiguous, cyclic };

} // namespace

QString StackBuilder::ambiguousBaseWarning()
{
    return u"Ambiguous base branch"_s;
}

QString StackBuilder::cyclicDependencyWarning()
{
    return u"Cyclic branch dependency"_s;
}

QList<PullRequestRow> StackBuilder::rows(const QList<PullRequest>& input)
{
    // 1. One record per identity: the latest update wins, the earliest of equals.
    std::vector<const PullRequest*> records;
    records.reserve(input.size());
    {
        QHash<PullRequestID, int> byID;
        byID.reserve(input.size());
        for (const PullRequest& pullRequest : input) {
            int& slot = byID[pullRequest.id()];
            if (slot == 0) {
                records.push_back(&pullRequest);
                slot = int(records.size());
                continue;
            }
            // Slots hold index + 1 so that a fresh (zero) slot means "not seen yet".
            const PullRequest*& stored = records[slot - 1];
            if (stored->updatedAt() < pullRequest.updatedAt())
                stored = &pullRequest;
        }
    }
    const int count = int(records.size());

    // 2. Group by head branch.
    QHash<BranchReference, HeadEntry> byHead;
    byHead.reserve(count);
    for (int index = 0; index < count; ++index) {
        HeadEntry& entry = byHead[records[index]->head()];
        if (entry.count == 0)
            entry.first = index;
        else if (entry.count == 1)
            entry.second = index;
        ++entry.count;
    }

    // 3. Link each record to the one record (other than itself) whose head is its base.
    std::vector<int> parentOf(count, noRecord);
    std::vector<Warning> warnings(count, Warning::none);
    for (int index = 0; index < count; ++index) {
        const auto found = byHead.constFind(records[index]->base());
        if (found == byHead.constEnd())
            continue;
        const HeadEntry& entry = *found;
        const bool includesSelf = entry.first == index || entry.second == index;
        const int candidates = entry.count - (includesSelf ? 1 : 0);
        if (candidates == 1)
            parentOf[index] = entry.first == index ? entry.second : entry.first;
        else if (candidates > 1)
            warnings[index] = Warning::ambiguous;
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
    std::vector<OrderKey> keys;
    keys.reserve(count);
    for (const PullRequest* record : records) {
        const PullRequestOrdering::SortKey key = PullRequestOrdering::sortKey(*record);
        keys.push_back(OrderKey{key.stateRank, key.checksRank, key.reviewRank,
                                record->updatedAt().toMSecsSinceEpoch(),
                                record->id().storageKey()});
    }
    const auto before = [&keys](int left, int right) {
        const OrderKey& a = keys[left];
        const OrderKey& b = keys[right];
        if (a.stateRank != b.stateRank)
            return a.stateRank < b.stateRank;
        if (a.checksRank != b.checksRank)
            return a.checksRank < b.checksRank;
        if (a.reviewRank != b.reviewRank)
            return a.reviewRank < b.reviewRank;
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return PullRequestOrdering::compareByScalarValues(a.storageKey, b.storageKey) < 0;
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
        result.append(PullRequestRow(*records[index], depth, endChild > firstChild,
                                     std::move(warning)));
        for (int child = endChild - 1; child >= firstChild; --child)
            stack.emplace_back(children[child], depth + 1);
    }
    return result;
}
