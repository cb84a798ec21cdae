/*
 * Turns a status filter into its fixed, untranslated text, empty for a value outside the enum, and
 * hashes it.
 */
#include "brindlecot/model/StatusFilter.h"

#include <QHashFunctions>

QString rawValue(StatusFilter value) {
    switch (value) {
    case StatusFilter::open:
        return QStringLiteral("Open");
    case StatusFilter::draft:
        return QStringLiteral("Draft");
    }
    return {};
}

size_t qHash(StatusFilter value, size_t seed) noexcept {
    return ::qHash(static_cast<int>(value), seed);
}
