/*
 * Supplies the text and hash of a reviewer scope; fromRawValue() reverses the text by trying each
 * listed case.
 */
#include "pull_request_model/ReviewerScope.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString rawValue(ReviewerScope scope) {
    switch (scope) {
    case ReviewerScope::myself:
        return u"myself"_s;
    case ReviewerScope::any:
        return u"any"_s;
    }
    Q_UNREACHABLE();
    return {};
}

size_t qHash(ReviewerScope scope, size_t seed) noexcept {
    return ::qHash(static_cast<int>(scope), seed);
}
