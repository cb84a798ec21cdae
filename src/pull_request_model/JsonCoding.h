#pragma once

#include "pull_request_model/BranchReference.h"
#include "pull_request_model/JsonDecoding.h"
#include "pull_request_model/JsonWriter.h"
#include "pull_request_model/ProgressCount.h"
#include "pull_request_model/PullRequest.h"
#include "pull_request_model/PullRequestID.h"
#include "pull_request_model/PullRequestMergeability.h"
#include "pull_request_model/PullRequestState.h"
#include "pull_request_model/RepositorySummary.h"
#include "pull_request_model/ReviewActivity.h"
#include "pull_request_model/ReviewerScope.h"
#include "pull_request_model/ReviewState.h"

#include <QJsonValue>
#include <QList>

// JSON forms of the kit's records.
//
// Writing: `writeJson(writer, x)` writes the form as text with the members in their
// documented order, which is what files use. Optional fields that are absent are left out,
// never written as null. Dates are "yyyy-MM-ddTHH:mm:ssZ" in UTC.
//
// Reading: `fromJson<T>(reader)` reads by member name; a missing required member, a wrong
// JSON type, an unknown state word or an invalid address throws DecodingError naming the
// member's path, and nothing is returned. Absent and null optional members read alike.

void writeJson(JsonWriter& writer, const PullRequestID& id);
void writeJson(JsonWriter& writer, const BranchReference& branch);
void writeJson(JsonWriter& writer, PullRequestState state);
void writeJson(JsonWriter& writer, ReviewState state);
void writeJson(JsonWriter& writer, PullRequestMergeability mergeability);
void writeJson(JsonWriter& writer, const ReviewActivity& activity);
void writeJson(JsonWriter& writer, const ProgressCount& count);
void writeJson(JsonWriter& writer, const PullRequest& pullRequest);
void writeJson(JsonWriter& writer, const RepositorySummary& repository);
void writeJson(JsonWriter& writer, ReviewerScope scope);

template <typename T> T fromJson(const JsonReader& reader);

/// Every field as written. "mergeability" absent: the older "hasMergeConflict" (true gives
/// conflicting, false or absent unknown). "reviewActivity" absent: derived from the review
/// state and reviews. A "commented" review state always reads with hasCommentedReview.
template <> PullRequest fromJson<PullRequest>(const JsonReader& reader);
template <> PullRequestID fromJson<PullRequestID>(const JsonReader& reader);
template <> BranchReference fromJson<BranchReference>(const JsonReader& reader);
template <> PullRequestState fromJson<PullRequestState>(const JsonReader& reader);
template <> ReviewState fromJson<ReviewState>(const JsonReader& reader);
template <> PullRequestMergeability fromJson<PullRequestMergeability>(const JsonReader& reader);
/// "hasCommentedReview" is optional (false when absent); the other three are required.
template <> ReviewActivity fromJson<ReviewActivity>(const JsonReader& reader);
/// "failed" is optional (0 when absent).
template <> ProgressCount fromJson<ProgressCount>(const JsonReader& reader);
/// Only "fullName" is required; "isArchived" reads as false when absent.
template <> RepositorySummary fromJson<RepositorySummary>(const JsonReader& reader);
template <> ReviewerScope fromJson<ReviewerScope>(const JsonReader& reader);

/// Reads a value that is not part of a larger document (errors name paths from its root).
template <typename T> T fromJson(const QJsonValue& value) {
    return fromJson<T>(JsonReader(value));
}

/// Reads every element of an array, each with its own "[i]" path.
template <typename T> QList<T> fromJsonArray(const JsonReader& reader) {
    return reader.mapElements([](const JsonReader& item) { return fromJson<T>(item); });
}

template <typename T> void writeJsonArray(JsonWriter& writer, const QList<T>& values) {
    writer.beginArray();
    for (const T& value : values)
        writeJson(writer, value);
    writer.endArray();
}
