/*
 * Turns the pull request records into JSON text and back. Each object writer emits its members in
 * a fixed order, and the PullRequest one hands its nested values to the smaller overloads. The
 * readers mirror this, but look members up by name, so they do not depend on the order. The two
 * halves are tied together by the member names and by the raw words of the enumerations: a name
 * changed on one side must change on the other, or stored records stop reading back.
 */
#include "pull_request_model/JsonCoding.h"

using namespace Qt::StringLiterals;

namespace {

/// Reads a state word: a JSON string that must be one of the type's raw values.
template <typename T> T readWord(const JsonReader& reader) {
    const QString word = reader.toString();
    const std::optional<T> value = fromRawValue<T>(word);
    // Relies on fail() throwing: if it returned, the dereference below would read an empty
    // optional.
    if (!value)
        reader.fail(u"unknown value \"%1\""_s.arg(word));
    return *value;
}

} // namespace

// ---- Writing ----

void writeJson(JsonWriter& writer, const PullRequestID& id) {
    // All four parts are required again on reading, so none may be left out here even when it is
    // empty.
    writer.beginObject();
    writer.member(u"provider", id.provider);
    writer.member(u"host", id.host);
    writer.member(u"repository", id.repository);
    writer.member(u"number", id.number);
    writer.endObject();
}

void writeJson(JsonWriter& writer, const BranchReference& branch) {
    writer.beginObject();
    writer.member(u"repository", branch.repository);
    writer.member(u"name", branch.name);
    writer.endObject();
}

void writeJson(JsonWriter& writer, PullRequestState state) {
    // The word written here is what readWord() looks up through fromRawValue(), so the two
    // mappings must stay inverse. Renaming a word makes records that hold the old one fail to
    // read.
    writer.value(rawValue(state));
}

void writeJson(JsonWriter& writer, ReviewState state) {
    writer.value(rawValue(state));
}

void writeJson(JsonWriter& writer, PullRequestMergeability mergeability) {
    writer.value(rawValue(mergeability));
}

void writeJson(JsonWriter& writer, ReviewerScope scope) {
    writer.value(rawValue(scope));
}

void writeJson(JsonWriter& writer, const ReviewActivity& activity) {
    writer.beginObject();
    writer.member(u"hasApproval", activity.hasApproval);
    writer.member(u"hasChangesRequested", activity.hasChangesRequested);
    writer.member(u"hasCommentedReview", activity.hasCommentedReview);
    // Stored as its own flag, not computed from the three above, so the writer passes on whatever
    // combination the record holds.
    writer.member(u"hasSubmittedReview", activity.hasSubmittedReview);
    writer.endObject();
}

void writeJson(JsonWriter& writer, const ProgressCount& count) {
    writer.beginObject();
    writer.member(u"completed", count.completed);
    writer.member(u"total", count.total);
    // Written even when it is 0, although the reader would accept its absence.
    writer.member(u"failed", count.failed);
    writer.endObject();
}

void writeJson(JsonWriter& writer, const PullRequest& pr) {
    writer.beginObject();
    // Nested values take two steps: key() names the member and the next writeJson() supplies its
    // value. The two calls must stay paired and adjacent, or a value would land under the wrong
    // name.
    writer.key(u"id");
    writeJson(writer, pr.id());
    writer.member(u"title", pr.title());
    writer.member(u"url", pr.url());
    writer.member(u"author", pr.author());
    // Left out when there is no creation date, whereas updatedAt below is always written because
    // the reader requires it.
    writer.optionalMember(u"createdAt", pr.createdAt());
    writer.member(u"updatedAt", pr.updatedAt());
    writer.key(u"state");
    writeJson(writer, pr.state());
    writer.member(u"isDraft", pr.isDraft());
    // Only the newer member is written. The hasMergeConflict flag that the reader still
    // understands is not produced here, so a record that is read and saved again changes to the
    // newer form.
    writer.key(u"mergeability");
    writeJson(writer, pr.mergeability());
    writer.key(u"head");
    writeJson(writer, pr.head());
    writer.key(u"base");
    writeJson(writer, pr.base());
    writer.key(u"reviewState");
    writeJson(writer, pr.reviewState());
    writer.key(u"reviewActivity");
    writeJson(writer, pr.reviewActivity());
    writer.key(u"reviews");
    writeJson(writer, pr.reviews());
    writer.key(u"checks");
    writeJson(writer, pr.checks());
    // An absent count is omitted and so stays distinct from a stored 0 when the record is read
    // back.
    writer.optionalMember(u"requiredApprovingReviewCount", pr.requiredApprovingReviewCount());
    writer.endObject();
}

void writeJson(JsonWriter& writer, const RepositorySummary& repository) {
    writer.beginObject();
    writer.member(u"fullName", repository.fullName);
    // These three are omitted when absent, so an unknown language reads back as absent and not as
    // an empty text.
    writer.optionalMember(u"visibility", repository.visibility);
    writer.optionalMember(u"language", repository.language);
    writer.optionalMember(u"defaultBranch", repository.defaultBranch);
    writer.member(u"isArchived", repository.isArchived);
    writer.endObject();
}

// ---- Reading ----

template <> PullRequestID fromJson<PullRequestID>(const JsonReader& reader) {
    const JsonReader object = reader.toObject();
    // Filled field by field. A missing member throws part-way, and the half-filled local is
    // discarded without reaching the caller.
    PullRequestID id;
    id.provider = object.requiredString(u"provider"_s);
    id.host = object.requiredString(u"host"_s);
    id.repository = object.requiredString(u"repository"_s);
    id.number = object.requiredInteger(u"number"_s);
    return id;
}

template <> BranchReference fromJson<BranchReference>(const JsonReader& reader) {
    const JsonReader object = reader.toObject();
    BranchReference branch;
    branch.repository = object.requiredString(u"repository"_s);
    branch.name = object.requiredString(u"name"_s);
    return branch;
}

template <> PullRequestState fromJson<PullRequestState>(const JsonReader& reader) {
    return readWord<PullRequestState>(reader);
}

template <> ReviewState fromJson<ReviewState>(const JsonReader& reader) {
    return readWord<ReviewState>(reader);
}

template <> PullRequestMergeability fromJson<PullRequestMergeability>(const JsonReader& reader) {
    return readWord<PullRequestMergeability>(reader);
}

template <> ReviewerScope fromJson<ReviewerScope>(const JsonReader& reader) {
    return readWord<ReviewerScope>(reader);
}

template <> ReviewActivity fromJson<ReviewActivity>(const JsonReader& reader) {
    const JsonReader object = reader.toObject();
    ReviewActivity activity;
    activity.hasApproval = object.requiredBool(u"hasApproval"_s);
    activity.hasChangesRequested = object.requiredBool(u"hasChangesRequested"_s);
    // The one flag that may be missing: a record without it reads as having no commented review.
    // The PullRequest reader may still raise it afterwards from the review state.
    activity.hasCommentedReview = object.optionalBool(u"hasCommentedReview"_s).value_or(false);
    activity.hasSubmittedReview = object.requiredBool(u"hasSubmittedReview"_s);
    return activity;
}

template <> ProgressCount fromJson<ProgressCount>(const JsonReader& reader) {
    const JsonReader object = reader.toObject();
    ProgressCount count;
    count.completed = object.requiredInteger(u"completed"_s);
    count.total = object.requiredInteger(u"total"_s);
    // A record with completed 3 and total 5 but no failed member reads as 3 of 5 with 0 failed.
    // The numbers are not checked against each other here.
    count.failed = object.optionalInteger(u"failed"_s).value_or(0);
    return count;
}

template <> PullRequest fromJson<PullRequest>(const JsonReader& reader) {
    const JsonReader object = reader.toObject();
    // member() hands on a reader for the nested value, which lets an error inside it name the full
    // path. A missing id is reported by the nested reader.
    auto id = fromJson<PullRequestID>(object.member(u"id"_s));
    QString title = object.requiredString(u"title"_s);
    QUrl url = object.requiredUrl(u"url"_s);
    QString author = object.requiredString(u"author"_s);
    std::optional<QDateTime> createdAt = object.optionalDateTime(u"createdAt"_s);
    QDateTime updatedAt = object.requiredDateTime(u"updatedAt"_s);
    const auto state = fromJson<PullRequestState>(object.member(u"state"_s));
    const bool isDraft = object.requiredBool(u"isDraft"_s);

    // Records written before mergeability existed only say whether a conflict was known.
    const JsonReader mergeabilityMember = object.member(u"mergeability"_s);
    // The newer member wins whenever it is present, and hasMergeConflict is then not looked at.
    // Without it, true gives conflicting, while false or absence leaves unknown, because having
    // seen no conflict does not prove that the branch can be merged.
    PullRequestMergeability mergeability = PullRequestMergeability::unknown;
    if (!mergeabilityMember.isAbsent())
        mergeability = fromJson<PullRequestMergeability>(mergeabilityMember);
    else if (object.optionalBool(u"hasMergeConflict"_s).value_or(false))
        mergeability = PullRequestMergeability::conflicting;

    auto head = fromJson<BranchReference>(object.member(u"head"_s));
    auto base = fromJson<BranchReference>(object.member(u"base"_s));
    const auto reviewState = fromJson<ReviewState>(object.member(u"reviewState"_s));
    const auto reviews = fromJson<ProgressCount>(object.member(u"reviews"_s));
    const auto checks = fromJson<ProgressCount>(object.member(u"checks"_s));
    const std::optional<qint64> requiredCount =
        object.optionalInteger(u"requiredApprovingReviewCount"_s);

    // Has to come after reviewState and reviews are read, since both feed the derivation when the
    // record has no activity of its own. An activity that is present but malformed still throws
    // and does not fall back to the derived one.
    const JsonReader activityMember = object.member(u"reviewActivity"_s);
    ReviewActivity activity = activityMember.isAbsent()
                                  ? PullRequest::deriveReviewActivity(reviewState, reviews)
                                  : fromJson<ReviewActivity>(activityMember);
    // Older writers could store a commented review state without the matching flag.
    if (reviewState == ReviewState::commented)
        activity.hasCommentedReview = true;

    // updatedAt comes before createdAt here, the reverse of their order in the JSON. The larger
    // locals are moved from, so nothing after this point may read them.
    return PullRequest(std::move(id), std::move(title), std::move(url), std::move(author),
                       std::move(updatedAt), std::move(createdAt), state, isDraft, false,
                       mergeability, std::move(head), std::move(base), reviewState, reviews, checks,
                       activity, requiredCount);
}

template <> RepositorySummary fromJson<RepositorySummary>(const JsonReader& reader) {
    const JsonReader object = reader.toObject();
    RepositorySummary repository;
    // The only member whose absence makes the read fail; the others fall back to absent or false.
    repository.fullName = object.requiredString(u"fullName"_s);
    repository.visibility = object.optionalString(u"visibility"_s);
    repository.language = object.optionalString(u"language"_s);
    repository.defaultBranch = object.optionalString(u"defaultBranch"_s);
    repository.isArchived = object.optionalBool(u"isArchived"_s).value_or(false);
    return repository;
}
