/*
 * Maps each review filter to its text and hashes it for Qt's hashed containers, such as the
 * model's QSet of selected filters.
 */
#include "brindlecot/model/ReviewFilter.h"

#include <QHashFunctions>

QString rawValue(ReviewFilter value) {
    switch (value) {
    case ReviewFilter::approved:
        return QStringLiteral("Approved");
    case ReviewFilter::changesRequested:
        return QStringLiteral("Changes Requested");
    case ReviewFilter::commented:
        return QStringLiteral("Commented");
    case ReviewFilter::none:
        return QStringLiteral("None");
    }
    // Reached only by a value outside the enumerators; gives a null QString.
    return {};
}

size_t qHash(ReviewFilter value, size_t seed) noexcept {
    return ::qHash(static_cast<int>(value), seed);
}
