/*
 * Turns an identity into one text key and into a hash, both taken from all four fields that
 * equality compares.
 */
#include "pull_request_model/PullRequestID.h"

#include <QHashFunctions>

QString PullRequestID::storageKey() const {
    const QChar separator(u'|');
    return provider + separator + host + separator + repository + separator +
           QString::number(number);
}

size_t qHash(const PullRequestID& id, size_t seed) noexcept {
    return qHashMulti(seed, id.provider, id.host, id.repository, id.number);
}
