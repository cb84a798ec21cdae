/*
 * Gives each review state the exact text that fromRawValue() searches for, letter case included.
 */
#include "pull_request_model/ReviewState.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString rawValue(ReviewState state) {
    switch (state) {
    case ReviewState::none:
        return u"none"_s;
    case ReviewState::pending:
        return u"pending"_s;
    case ReviewState::approved:
        return u"approved"_s;
    case ReviewState::commented:
        return u"commented"_s;
    case ReviewState::changesRequested:
        return u"changesRequested"_s;
    }
    // The switch has no default, so a compiler can warn when a new case lacks its text.
    Q_UNREACHABLE();
    return {};
}

size_t qHash(ReviewState state, size_t seed) noexcept {
    return ::qHash(static_cast<int>(state), seed);
}
