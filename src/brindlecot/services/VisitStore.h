#pragma once

#include "platform/UserDefaults.h"
#include "pull_request_model/PullRequestID.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

/// When the user last opened each pull request from the list, one user-defaults entry per pull
/// request under `prefix` + its storage key ("lastVisitedAt." in the application). Caches
/// nothing: a recorded visit is seen by the next read at once. Entries are never removed.
class VisitStore {
public:
    VisitStore(std::shared_ptr<UserDefaults> defaults, QString prefix);

    const std::shared_ptr<UserDefaults>& defaults() const { return m_defaults; }
    const QString& prefix() const { return m_prefix; }

    /// The date stored for `id`; nothing when the key is absent or holds another kind of value.
    std::optional<QDateTime> lastVisited(const PullRequestID& id) const;
    /// Stores the current time for `id`, replacing any earlier visit.
    void recordVisit(const PullRequestID& id);

private:
    QString key(const PullRequestID& id) const;

    std::shared_ptr<UserDefaults> m_defaults;
    QString m_prefix;
};
