/*
 * Renders a count as text and hashes the same three fields that equality compares.
 */
#include "pull_request_model/ProgressCount.h"

#include <QHashFunctions>

QString ProgressCount::label() const {
    return QString::number(completed) + u'/' + QString::number(total);
}

size_t qHash(const ProgressCount& count, size_t seed) noexcept {
    return qHashMulti(seed, count.completed, count.total, count.failed);
}
