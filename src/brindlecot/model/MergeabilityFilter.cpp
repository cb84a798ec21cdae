/*
 * Translates a pull request's mergeability into the filter value and gives that value its text and
 * its hash.
 */
#include "brindlecot/model/MergeabilityFilter.h"

#include <QHashFunctions>

QString rawValue(MergeabilityFilter value) {
    switch (value) {
    case MergeabilityFilter::mergeable:
        return QStringLiteral("Mergeable");
    case MergeabilityFilter::conflicting:
        return QStringLiteral("Conflicting");
    case MergeabilityFilter::unknown:
        return QStringLiteral("Unknown");
    }
    return {};
}

size_t qHash(MergeabilityFilter value, size_t seed) noexcept {
    return ::qHash(static_cast<int>(value), seed);
}

// Maps by name rather than by number, so the order of either enum can change.
MergeabilityFilter mergeabilityFilter(PullRequestMergeability mergeability) {
    switch (mergeability) {
    case PullRequestMergeability::mergeable:
        return MergeabilityFilter::mergeable;
    case PullRequestMergeability::conflicting:
        return MergeabilityFilter::conflicting;
    case PullRequestMergeability::unknown:
        return MergeabilityFilter::unknown;
    }
    // Reached only by a number outside the named cases, which then counts as unknown.
    return MergeabilityFilter::unknown;
}
