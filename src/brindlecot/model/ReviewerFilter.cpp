/*
 * Gives a reviewer filter its text, its hash and the matching ReviewerScope, the type that the
 * model's NotificationScope stores.
 */
#include "brindlecot/model/ReviewerFilter.h"

#include <QHashFunctions>

QString rawValue(ReviewerFilter value) {
    switch (value) {
    case ReviewerFilter::myself:
        return QStringLiteral("Myself");
    case ReviewerFilter::any:
        return QStringLiteral("Any");
    }
    return {};
}

size_t qHash(ReviewerFilter value, size_t seed) noexcept {
    return ::qHash(static_cast<int>(value), seed);
}

ReviewerScope reviewerScope(ReviewerFilter filter) {
    switch (filter) {
    case ReviewerFilter::myself:
        return ReviewerScope::myself;
    case ReviewerFilter::any:
        return ReviewerScope::any;
    }
    // A value outside the enumerators ends as myself, which is also the model's initial filter.
    return ReviewerScope::myself;
}
