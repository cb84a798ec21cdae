/*
 * Reads and records visits straight in the user defaults, both through key().
 */
#include "brindlecot/services/VisitStore.h"

#include <utility>

VisitStore::VisitStore(std::shared_ptr<UserDefaults> defaults, QString prefix)
    : m_defaults(std::move(defaults))
    , m_prefix(std::move(prefix)) {}

std::optional<QDateTime> VisitStore::lastVisited(const PullRequestID& id) const {
    return m_defaults->date(key(id));
}

void VisitStore::recordVisit(const PullRequestID& id) {
    m_defaults->setDate(key(id), QDateTime::currentDateTimeUtc());
}

QString VisitStore::key(const PullRequestID& id) const {
    // A changed prefix or storage key format would leave earlier visits unfound.
    return m_prefix + id.storageKey();
}
