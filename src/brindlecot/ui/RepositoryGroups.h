#pragma once

#include "pull_request_model/RepositorySummary.h"

#include <QList>
#include <QString>

/// The repositories of one owner, as the picker lists them.
struct RepositoryGroup {
    QString owner;
    QList<RepositorySummary> repositories;
};

/// How the picker groups and orders the repositories.
class RepositoryGroups {
public:
    /// Groups by owner key (the first non-empty piece of the full name split at "/", or the
    /// whole full name when it has none), sorts each group's repositories and then the groups
    /// by the localized standard comparison (case-insensitive, digit runs as numbers), stably.
    static QList<RepositoryGroup> make(const QList<RepositorySummary>& repositories);

    static QString ownerKey(const QString& fullName);
    /// True when `a` goes before `b` in the localized standard order.
    static bool less(const QString& a, const QString& b);

    /// The visibility icon: "eye-closed" for "private" in any letter case, else "eye".
    static QString visibilityIcon(const RepositorySummary& repository);
    /// The visibility with each word capitalised ("Private"), or "Unknown visibility".
    static QString visibilityLabel(const RepositorySummary& repository);
};
