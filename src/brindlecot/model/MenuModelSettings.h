#pragma once

#include "brindlecot/model/ChecksFilter.h"
#include "brindlecot/model/MergeabilityFilter.h"
#include "brindlecot/model/PollingInterval.h"
#include "brindlecot/model/ReviewerFilter.h"
#include "brindlecot/model/ReviewFilter.h"
#include "brindlecot/model/StatusFilter.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>

class UserDefaults;

/// The menu model's settings as the user defaults hold them, and the one place that reads
/// them at start-up. Reading converts the keys of older versions once and writes their
/// current form back, so that later starts see only current keys.
struct MenuModelSettings {
    bool unblockedNotificationsEnabled = false;
    bool newPullRequestNotificationsEnabled = false;
    QSet<QString> selectedRepositories;
    QSet<StatusFilter> statuses;
    QSet<ChecksFilter> checks;
    QSet<ReviewFilter> reviewFilters;
    QSet<MergeabilityFilter> mergeabilities;
    PollingInterval pollingInterval = defaultPollingInterval;
    ReviewerFilter reviewerFilter = ReviewerFilter::myself;
    QString projectDirectory;

    /// Reads every setting in order, applying the defaults and conversions and writing the
    /// converted keys. Never fails: unknown or mistyped values fall back.
    static MenuModelSettings read(UserDefaults& defaults);

    /// The known values among the texts stored under `key`. An absent key (or one holding
    /// anything but an array of texts) gives `fallback`; an array without a single known text
    /// gives the empty set, not the fallback.
    template <typename Filter>
    static QSet<Filter> load(const UserDefaults& defaults, const QString& key,
                             QSet<Filter> fallback);

    /// The raw values of `values`, sorted ascending by code point, as they are stored.
    template <typename Filter> static QStringList sortedRawValues(const QSet<Filter>& values) {
        QStringList raw;
        raw.reserve(values.size());
        for (Filter value : values)
            raw.append(rawValue(value));
        std::sort(raw.begin(), raw.end());
        return raw;
    }
};

/// The settings keys the model reads and writes.
namespace SettingsKey {
inline const QString unblockedNotifications = QStringLiteral("notifications.unblocked");
inline const QString newPullRequestNotifications = QStringLiteral("notifications.newPullRequests");
inline const QString repositories = QStringLiteral("filters.repositories");
inline const QString repositoriesConfigured = QStringLiteral("filters.repositoriesConfigured");
inline const QString status = QStringLiteral("filters.status");
inline const QString checks = QStringLiteral("filters.checks");
inline const QString schemaVersion = QStringLiteral("filters.schemaVersion");
inline const QString reviewStates = QStringLiteral("filters.reviewStates");
inline const QString reviewQuery = QStringLiteral("filters.reviewQuery");
inline const QString mergeability = QStringLiteral("filters.mergeability");
inline const QString mergeable = QStringLiteral("filters.mergeable");
inline const QString mergeConflicts = QStringLiteral("filters.mergeConflicts");
inline const QString pollingInterval = QStringLiteral("polling.interval");
inline const QString reviewers = QStringLiteral("filters.reviewers");
inline const QString projectDirectory = QStringLiteral("editor.projectDirectory");
} // namespace SettingsKey
