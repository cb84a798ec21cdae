/*
 * Turns the pull request records into JSON text and back. Each writeJson() overload streams its
 * record straight into the JsonWriter and hands nested records to their own overloads; each
 * fromJson() specialization collects its members by name and converts them, and the reader throws
 * at the first one that does not fit. State enums leave through rawValue() and return through
 * readWord(), so both directions share one set of words. Member names are spelled out on both
 * sides, so renaming one means changing the writer and the reader together.
 */
#include "pull_request_model/JsonCoding.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

/// Reads a state word: a JSON string that must be one of the type's raw values.
template <typename T> T readWord(const JsonReader& reader) {
    // Read against the raw values, so that a word read makes no new text.
    static const auto words = [] {
        // One table for each T, filled on the first call and shared from then on; C++ makes that
        // first initialization safe when several threads read at once.
        std::array<QString, allCases<T>.size()> words;
        std::transform(allCases<T>.begin(), allCases<T>.end(), words.begin(),
                       [](T value) { return rawValue(value); });
        return words;
    }();
    // A match returns the table's own string, while a text outside the table still comes back as
    // an ordinary string, so the check for unknown words has to follow.
    const QString word = reader.toString(words);
    const std::optional<T> value = fromRawValue<T>(word);
    // fail() always throws, so the dereference below is reached only with a value.
    if (!value)
        reader.fail(u"unknown value \"%1\""_s.arg(word));
    return *value;
}

} // namespace

// ---- Writing ----

void writeJson(JsonWriter& writer, const PullRequestID& id) {
    // The members go out in the order the reader asks for them, so its search finds each name at
    // the first try. Another order would still be read correctly, only with more comparisons.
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

// Writes a bare string without a name: inside an object the caller must write the key first, as
// the PullRequest overload does. The same holds for the other enum overloads.
void writeJson(JsonWriter& writer, PullRequestState state) {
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

// False flags are written too. The reader requires all but hasCommentedReview, so leaving out a
// false one would make the record unreadable.
void writeJson(JsonWriter& writer, const ReviewActivity& activity) {
    writer.beginObject();
    writer.member(u"hasApproval", activity.hasApproval);
    writer.member(u"hasChangesRequested", activity.hasChangesRequested);
    writer.member(u"hasCommentedReview", activity.hasCommentedReview);
    writer.member(u"hasSubmittedReview", activity.hasSubmittedReview);
    writer.endObject();
}

void writeJson(JsonWriter& writer, const ProgressCount& count) {
    writer.beginObject();
    writer.member(u"completed", count.completed);
    writer.member(u"total", count.total);
    writer.member(u"failed", count.failed);
    writer.endObject();
}

void writeJson(JsonWriter& writer, const PullRequest& pr) {
    writer.beginObject();
    // Nested records and states take two calls, key() for the name and then writeJson() for the
    // value, and the pair has to stay together.
    writer.key(u"id");
    writeJson(writer, pr.id());
    writer.member(u"title", pr.title());
    writer.member(u"url", pr.url());
    writer.member(u"author", pr.author());
    writer.optionalMember(u"createdAt", pr.createdAt());
    // The date form has whole seconds only: an update at 12:00:05.750 reads back as 12:00:05.000,
    // so such a record does not compare equal after a round trip.
    writer.member(u"updatedAt", pr.updatedAt());
    writer.key(u"state");
    writeJson(writer, pr.state());
    writer.member(u"isDraft", pr.isDraft());
    // hasMergeConflict has no member of its own here, since the reader consults it only when
    // mergeability is absent.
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
    // Absent and zero stay distinct: a count of 0 is written, an unset one leaves no member.
    writer.optionalMember(u"requiredApprovingReviewCount", pr.requiredApprovingReviewCount());
    writer.endObject();
}

void writeJson(JsonWriter& writer, const RepositorySummary& repository) {
    writer.beginObject();
    writer.member(u"fullName", repository.fullName);
    writer.optionalMember(u"visibility", repository.visibility);
    writer.optionalMember(u"language", repository.language);
    writer.optionalMember(u"defaultBranch", repository.defaultBranch);
    writer.member(u"isArchived", repository.isArchived);
    writer.endObject();
}

// ---- Reading ----

template <> PullRequestID fromJson<PullRequestID>(const JsonReader& reader) {
    // The names are bound by position, so both lists must change together. Swapping two texts in
    // only one of them would compile and fill the wrong fields.
    const auto [provider, host, repository, number] =
        reader.members({"provider"_L1, "host"_L1, "repository"_L1, "number"_L1});
    // Braces evaluate from left to right, so with host and number both missing the error names
    // host. The number may be written as 42 or 42.0, but 42.5 throws.
    return PullRequestID{provider.toString(), host.toString(), repository.toString(),
                         number.toInteger()};
}

template <> BranchReference fromJson<BranchReference>(const JsonReader& reader) {
    // Both parts are required. Within a pull request, a head of {"name":"main"} fails with
    // "head.repository: missing (expected a string)".
    const auto [repository, name] = reader.members({"repository"_L1, "name"_L1});
    return BranchReference{repository.toString(), name.toString()};
}

// There is no fallback word: a missing or null state throws, just like an unknown one.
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
    const auto [approval, changesRequested, commented, submitted] =
        reader.members({"hasApproval"_L1, "hasChangesRequested"_L1, "hasCommentedReview"_L1,
                        "hasSubmittedReview"_L1});
    // Filled by field name, so the result does not depend on the order in which the struct
    // declares its flags.
    ReviewActivity activity;
    activity.hasApproval = approval.toBool();
    activity.hasChangesRequested = changesRequested.toBool();
    // When this is read as part of a pull request, a commented review state can still raise the
    // flag to true afterwards.
    activity.hasCommentedReview = commented.toOptionalBool().value_or(false);
    activity.hasSubmittedReview = submitted.toBool();
    return activity;
}

template <> ProgressCount fromJson<ProgressCount>(const JsonReader& reader) {
    const auto [completed, total, failed] =
        reader.members({"completed"_L1, "total"_L1, "failed"_L1});
    // For example, {"completed":2,"total":3} reads as 2 of 3 with 0 failed.
    return ProgressCount{completed.toInteger(), total.toInteger(),
                         failed.toOptionalInteger().value_or(0)};
}

template <> PullRequest fromJson<PullRequest>(const JsonReader& reader) {
    // Nothing is converted yet, which lets the members with fallbacks be tested for absence first.
    const auto [idMember, titleMember, urlMember, authorMember, createdAtMember, updatedAtMember,
                stateMember, isDraftMember, mergeabilityMember, hasMergeConflictMember, headMember,
                baseMember, reviewStateMember, reviewActivityMember, reviewsMember, checksMember,
                requiredCountMember] =
        reader.members({"id"_L1, "title"_L1, "url"_L1, "author"_L1, "createdAt"_L1, "updatedAt"_L1,
                        "state"_L1, "isDraft"_L1, "mergeability"_L1, "hasMergeConflict"_L1,
                        "head"_L1, "base"_L1, "reviewState"_L1, "reviewActivity"_L1, "reviews"_L1,
                        "checks"_L1, "requiredApprovingReviewCount"_L1});
    // Each member is converted into a local before the constructor call. The evaluation order of
    // constructor arguments is unspecified, so converting them there would leave open which of two
    // bad members the error names.
    auto id = fromJson<PullRequestID>(idMember);
    QString title = titleMember.toString();
    QUrl url = urlMember.toUrl();
    QString author = authorMember.toString();
    std::optional<QDateTime> createdAt = createdAtMember.toOptionalDateTime();
    QDateTime updatedAt = updatedAtMember.toDateTime();
    const auto state = fromJson<PullRequestState>(stateMember);
    const bool isDraft = isDraftMember.toBool();

    // Records written before mergeability existed only say whether a conflict was known.
    PullRequestMergeability mergeability = PullRequestMergeability::unknown;
    // A present mergeability wins, and hasMergeConflict is then not even converted. An old false
    // becomes unknown, as it does not say that the branches can be merged.
    if (!mergeabilityMember.isAbsent())
        mergeability = fromJson<PullRequestMergeability>(mergeabilityMember);
    else if (hasMergeConflictMember.toOptionalBool().value_or(false))
        mergeability = PullRequestMergeability::conflicting;

    auto head = fromJson<BranchReference>(headMember);
    auto base = fromJson<BranchReference>(baseMember);
    const auto reviewState = fromJson<ReviewState>(reviewStateMember);
    const auto reviews = fromJson<ProgressCount>(reviewsMember);
    const auto checks = fromJson<ProgressCount>(checksMember);
    const std::optional<qint64> requiredCount = requiredCountMember.toOptionalInteger();

    // The derivation needs the review state and the reviews, so both must be read before this
    // point.
    ReviewActivity activity = reviewActivityMember.isAbsent()
                                  ? PullRequest::deriveReviewActivity(reviewState, reviews)
                                  : fromJson<ReviewActivity>(reviewActivityMember);
    // Older writers could store a commented review state without the matching flag.
    if (reviewState == ReviewState::commented)
        activity.hasCommentedReview = true;

    // The order differs from the JSON: updatedAt comes before createdAt, and the plain false is
    // not read from the document, whose old conflict flag is already part of mergeability. head
    // and base share a type, as do reviews and checks, so a swap within either pair would compile
    // unnoticed.
    return PullRequest(std::move(id), std::move(title), std::move(url), std::move(author),
                       std::move(updatedAt), std::move(createdAt), state, isDraft, false,
                       mergeability, std::move(head), std::move(base), reviewState, reviews, checks,
                       activity, requiredCount);
}

template <> RepositorySummary fromJson<RepositorySummary>(const JsonReader& reader) {
    // {"fullName":"a/b"} alone is enough: the three optional texts stay absent and the repository
    // counts as not archived.
    const auto [fullName, visibility, language, defaultBranch, isArchived] = reader.members(
        {"fullName"_L1, "visibility"_L1, "language"_L1, "defaultBranch"_L1, "isArchived"_L1});
    return RepositorySummary{fullName.toString(), visibility.toOptionalString(),
                             language.toOptionalString(), defaultBranch.toOptionalString(),
                             isArchived.toOptionalBool().value_or(false)};
}
