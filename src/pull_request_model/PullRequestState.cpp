/*
 * Converts a pull request state to its word and back, and hashes it by its integer value. Reading
 * tries the states in turn against rawValue(), so both directions share one spelling.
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

template <> std::optional<PullRequestState> fromRawValue<PullRequestState>(const QString& raw) {
    // The list is separate from the switch above: a state missing here would parse as no value.
    for (PullRequestState state :
         {PullRequestState::open, PullRequestState::closed, PullRequestState::merged}) {
        if (raw == rawValue(state))
            return state;
    }
    return std::nullopt;
}

size_t qHash(PullRequestState state, size_t seed) noexcept {
    return ::qHash(static_cast<int>(state), seed);
}
