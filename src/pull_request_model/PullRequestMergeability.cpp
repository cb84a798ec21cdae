/*
 * Turns each mergeability into its fixed text, which fromRawValue() also matches against, so the
 * texts must stay distinct.
 */
#include "pull_request_model/PullRequestMergeability.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString rawValue(PullRequestMergeability mergeability) {
    switch (mergeability) {
    case PullRequestMergeability::mergeable:
        return u"mergeable"_s;
    case PullRequestMergeability::conflicting:
        return u"conflicting"_s;
    case PullRequestMergeability::unknown:
        return u"unknown"_s;
    }
    // Reached only by a value outside the enumeration, which is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

size_t qHash(PullRequestMergeability mergeability, size_t seed) noexcept {
    return ::qHash(static_cast<int>(mergeability), seed);
}
