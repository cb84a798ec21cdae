/*
 * Converts a snapshot to and from its JSON document. The byte-level members only wrap writeJson
 * and fromJson, which spell out the member names separately, so the two must change together: a
 * name altered on one side makes a required member fail to load and an optional one read as
 * absent. Optional conditions keep "no value" apart from "empty" both ways, as no value writes no
 * member while an empty set writes an empty array.
 */
#include "brindlecot/services/CachedPullRequestSnapshot.h"

#include <QStringList>

#include <algorithm>

namespace {

void writeTextSet(JsonWriter& writer, const QSet<QString>& texts) {
    // Sorted only so that equal snapshots give equal files; readers take any order.
    QStringList sorted(texts.cbegin(), texts.cend());
    // A QSet has no stable order of its own, since Qt seeds its hashes per process; here {"b",
    // "a"} is always written as ["a", "b"].
    std::sort(sorted.begin(), sorted.end());
    writer.beginArray();
    for (const QString& text : sorted)
        writer.value(text);
    writer.endArray();
}

void writeStateSet(JsonWriter& writer, const QSet<PullRequestState>& states) {
    QList<PullRequestState> sorted(states.cbegin(), states.cend());
    // Orders by the state's own less-than, which need not be the alphabetical order of the written
    // form.
    std::sort(sorted.begin(), sorted.end());
    writer.beginArray();
    for (PullRequestState state : sorted)
        writeJson(writer, state);
    writer.endArray();
}

// Gives no value for an absent member but an empty set for [], and ["a", "a"] gives a set of one.
std::optional<QSet<QString>> readTextSet(const JsonReader& object, const QString& name) {
    const std::optional<JsonReader> array = object.optionalArray(name);
    if (!array)
        return std::nullopt;
    QSet<QString> texts;
    for (const JsonReader& item : array->elements())
        texts.insert(item.toString());
    return texts;
}

std::optional<QSet<PullRequestState>> readStateSet(const JsonReader& object, const QString& name) {
    const std::optional<JsonReader> array = object.optionalArray(name);
    if (!array)
        return std::nullopt;
    QSet<PullRequestState> states;
    // An element that does not decode abandons the whole document; it is not skipped.
    for (const JsonReader& item : array->elements())
        states.insert(fromJson<PullRequestState>(item));
    return states;
}

} // namespace

void writeJson(JsonWriter& writer, const CachedPullRequestSnapshot& snapshot) {
    writer.beginObject();
    writer.key(u"pullRequests");
    writeJsonArray(writer, snapshot.pullRequests);
    writer.key(u"repositories");
    writeJsonArray(writer, snapshot.repositories);
    writer.optionalMember(u"account", snapshot.account);
    writer.member(u"refreshedAt", snapshot.refreshedAt);
    // Key and value are written under one test, because a key left without a value would make the
    // object malformed.
    if (snapshot.reviewerScope) {
        writer.key(u"reviewerScope");
        writeJson(writer, *snapshot.reviewerScope);
    }
    if (snapshot.repositoryScope) {
        writer.key(u"repositoryScope");
        writeTextSet(writer, *snapshot.repositoryScope);
    }
    if (snapshot.reviewFilters) {
        writer.key(u"reviewFilters");
        writeTextSet(writer, *snapshot.reviewFilters);
    }
    if (snapshot.states) {
        writer.key(u"states");
        writeStateSet(writer, *snapshot.states);
    }
    writer.endObject();
}

template <>
CachedPullRequestSnapshot fromJson<CachedPullRequestSnapshot>(const JsonReader& reader) {
    const JsonReader object = reader.toObject();
    // Filled step by step in a local, so a throw from any member leaves the caller with no
    // half-read snapshot.
    CachedPullRequestSnapshot snapshot;
    snapshot.pullRequests =
        fromJsonArray<PullRequest>(object.requiredArray(QStringLiteral("pullRequests")));
    snapshot.repositories =
        fromJsonArray<RepositorySummary>(object.requiredArray(QStringLiteral("repositories")));
    snapshot.account = object.optionalString(QStringLiteral("account"));
    snapshot.refreshedAt = object.requiredDateTime(QStringLiteral("refreshedAt"));
    // Absence is tested before decoding; without the test, a document that has no scope would be
    // handed to the scope's decoder.
    const JsonReader scope = object.member(QStringLiteral("reviewerScope"));
    if (!scope.isAbsent())
        snapshot.reviewerScope = fromJson<ReviewerScope>(scope);
    snapshot.repositoryScope = readTextSet(object, QStringLiteral("repositoryScope"));
    snapshot.reviewFilters = readTextSet(object, QStringLiteral("reviewFilters"));
    snapshot.states = readStateSet(object, QStringLiteral("states"));
    return snapshot;
}

QByteArray CachedPullRequestSnapshot::toJsonBytes() const {
    JsonWriter writer;
    writeJson(writer, *this);
    return writer.data();
}

CachedPullRequestSnapshot CachedPullRequestSnapshot::fromJsonBytes(const QByteArray& json) {
    return fromJson<CachedPullRequestSnapshot>(JsonReader::parse(json));
}
