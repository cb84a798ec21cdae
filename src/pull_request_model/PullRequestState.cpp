/*
 * Maps each pull request state to the text fromRawValue() compares with, and hashes it as an
 * integer.
 */
#include "pull_request_model/PullRequestState.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString rawValue(PullRequestState state) {
    switch (state) {
    case PullRequestState::open:
        return u"open"_s;
    case PullRequestState::closed:
        return u"closed"_s;
    case PullRequestState::merged:
        return u"merged"_s;
    }
    Q_UNREACHABLE();
    return {};
}

// The cast selects Qt's integer overload instead of this function.
size_t qHash(PullRequestState state, size_t seed) noexcept {
    return ::qHash(static_cast<int>(state), seed);
}
