#pragma once

#include "pull_request_model/JsonCoding.h"
#include "pull_request_model/JsonDecoding.h"
#include "pull_request_model/JsonWriter.h"
#include "pull_request_model/PullRequest.h"
#include "pull_request_model/PullRequestState.h"
#include "pull_request_model/RepositorySummary.h"
#include "pull_request_model/ReviewerScope.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

/// The result of one successful refresh as kept on disk, with the conditions it was taken
/// under. Aggregate-initialised over its eight fields in this order.
///
/// JSON form: one object whose members are named as the fields. Optional fields without a
/// value are left out (never written as null); a null member reads as absent, unknown
/// members are ignored. Sets are arrays (written sorted; duplicates collapse on reading).
/// Dates are written in UTC with whole seconds, so a time read back is the saved one
/// truncated to the second.
struct CachedPullRequestSnapshot {
    QList<PullRequest> pullRequests;
    QList<RepositorySummary> repositories;
    std::optional<QString> account;
    QDateTime refreshedAt;
    std::optional<ReviewerScope> reviewerScope;
    std::optional<QSet<QString>> repositoryScope;
    /// Never stored by this version; a snapshot that has a non-empty one is not adopted.
    std::optional<QSet<QString>> reviewFilters;
    std::optional<QSet<PullRequestState>> states;

    /// The compact UTF-8 document, members in field order.
    QByteArray toJsonBytes() const;
    /// Reads a whole document; throws DecodingError (naming the failing member path) when it
    /// is not JSON, a required member is missing or any member has the wrong form.
    static CachedPullRequestSnapshot fromJsonBytes(const QByteArray& json);

    friend bool operator==(const CachedPullRequestSnapshot&,
                           const CachedPullRequestSnapshot&) = default;
};

void writeJson(JsonWriter& writer, const CachedPullRequestSnapshot& snapshot);

template <> CachedPullRequestSnapshot fromJson<CachedPullRequestSnapshot>(const JsonReader& reader);
