/*
 * Sorts a pull request's check counts into one of four groups and turns a group into its text and
 * its hash.
 */
#include "brindlecot/model/ChecksFilter.h"

#include <QHashFunctions>

QString rawValue(ChecksFilter value) {
    switch (value) {
    case ChecksFilter::none:
        return QStringLiteral("None");
    case ChecksFilter::pending:
        return QStringLiteral("Pending");
    case ChecksFilter::pass:
        return QStringLiteral("Pass");
    case ChecksFilter::fail:
        return QStringLiteral("Fail");
    }
    return {};
}

size_t qHash(ChecksFilter value, size_t seed) noexcept {
    return ::qHash(static_cast<int>(value), seed);
}

ChecksFilter checksCategory(const ProgressCount& checks) {
    if (checks.total == 0)
        return ChecksFilter::none;
    // One failure decides before completeness is looked at: total 5, completed 5, failed 1 gives
    // fail, not pass.
    if (checks.failed >= 1)
        return ChecksFilter::fail;
    if (checks.completed == checks.total)
        return ChecksFilter::pass;
    return ChecksFilter::pending;
}

ChecksFilter checksCategory(const PullRequest& pullRequest) {
    return checksCategory(pullRequest.checks());
}
