/*
 * Turns the JSON text of one search page into an Envelope by parsing it with simdjson and walking
 * the resulting tree once. read() keeps one parser per thread and hands the root to a fresh
 * Reader, whose methods follow the nesting of the reply from the envelope down to single check
 * contexts. Objects are read by looping over their fields, so members may come in any order and
 * unknown names are skipped. Doubt at any depth throws Unsure, which read() turns into an empty
 * result, so a half-filled record never reaches the caller.
 */
#include "github_provider/SearchReplyFastReader.h"

#include "pull_request_model/JsonDecoding.h"

#include <QHash>
#include <QUrl>

#include <simdjson.h>

#include <cstring>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

using Envelope = GitHubProvider::Envelope;
using CheckContext = GitHubProvider::CheckContext;

namespace {

// Deeper documents go to the strict reader, whose own limit is higher; so a document this
// reader accepts is never one that the strict reader rejects for its depth.
constexpr size_t maximumDepth = 256;

/// Thrown inside the reader when it cannot vouch for the strict reader's answer.
struct Unsure {};

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// True only for an explicit JSON null. A missing member never gets here, since the field loops
// visit just what the object holds.
bool isAbsent(const element& value) {
    return value.is_null();
}

/// Marks a named member as seen; a second one makes the page a case for the strict reader.
void claim(unsigned& seen, unsigned bit) {
    // Each object loop has its own seen word, with one bit per name. With seen at 5 (bits 1 and
    // 4), claiming 2 gives 7, while claiming 4 again throws. Silently keeping one of two values
    // could differ from the strict reader's choice.
    if (seen & bit)
        throw Unsure{};
    seen |= bit;
}

// One Reader serves one page. The elements it walks point into the parser's document, so it must
// finish before that parser parses again; the records it returns own their texts and keep no view
// into the document.
class Reader {
public:
    Envelope envelope(const element& root) {
        Envelope result;
        unsigned seen = 0;
        for (const auto field : asObject(root)) {
            if (field.key == "data"sv) {
                claim(seen, 1);
                // The claim comes before the null test, so a null still counts as seen. It leaves
                // the field unset, and a reply with null data and a list of errors is accepted.
                if (!isAbsent(field.value))
                    result.data = payload(field.value);
            } else if (field.key == "errors"sv) {
                claim(seen, 2);
                if (!isAbsent(field.value))
                    result.errors = failures(field.value);
            }
        }
        return result;
    }

private:
    // get() gives a non-zero error code on a type mismatch, so a null, list or scalar throws. The
    // returned object is a light handle into the parsed document, not a copy.
    object asObject(const element& value) {
        object result;
        if (value.get_object().get(result))
            throw Unsure{};
        return result;
    }

    // Null is not an array either, so a member passed here without a null test must be a real
    // list, though it may be empty.
    array asArray(const element& value) {
        array result;
        if (value.get_array().get(result))
            throw Unsure{};
        return result;
    }

    /// Repeated texts (check names, states, app ids, workflow paths) share one QString:
    /// a small direct-mapped cache, since a page repeats the same few hundred texts.
    QString text(const element& value) {
        std::string_view view;
        if (value.get_string().get(view))
            throw Unsure{};
        const size_t size = view.size();
        // Empty texts must bypass the cache: byte(size - 1) would read out of range, and an unused
        // slot, whose size is 0, would look like a hit. Longer texts would overrun the slot's
        // buffer.
        if (size == 0 || size > maximumCachedText)
            return QString::fromUtf8(view.data(), qsizetype(size));
        const auto byte = [&view](size_t i) { return size_t(static_cast<unsigned char>(view[i])); };
        // Mixes the length with a few bytes instead of hashing the whole text. For SUCCESS the sum
        // is 7 * 131 + 83 * 31 + 67 * 7 + 83 * 3 + 83 = 4291, and 4291 % 1021 gives slot 207.
        // Texts of up to 8 bytes reuse their first byte for the last term, which keeps size - 5
        // from wrapping below zero.
        const size_t slot = (size * 131 + byte(0) * 31 + byte(size / 2) * 7 + byte(size - 1) * 3 +
                             byte(size > 8 ? size - 5 : 0)) %
                            cacheSlots;
        CachedText& cached = m_texts[slot];
        // Different texts can share a slot, so the hash alone proves nothing and the bytes are
        // compared in full.
        if (cached.size == size && std::memcmp(cached.bytes, view.data(), size) == 0)
            return cached.text;
        // A miss overwrites the slot, so colliding texts merely evict each other. A QString handed
        // out earlier keeps its own reference to its data and does not change.
        cached.size = size;
        std::memcpy(cached.bytes, view.data(), size);
        cached.text = QString::fromUtf8(view.data(), qsizetype(size));
        return cached.text;
    }

    // Only null means no value; a number or an object in place of the text throws in text().
    std::optional<QString> optionalText(const element& value) {
        if (isAbsent(value))
            return std::nullopt;
        return text(value);
    }

    qint64 integer(const element& value) {
        // Only integer literals; a number such as 3.0 is left to the strict reader.
        int64_t number = 0;
        // The range counts too: 9223372036854775807 is accepted, but one more does not fit int64_t
        // and throws.
        if (!value.is_int64() || value.get_int64().get(number))
            throw Unsure{};
        return number;
    }

    std::optional<qint64> optionalInteger(const element& value) {
        if (isAbsent(value))
            return std::nullopt;
        return integer(value);
    }

    // Null throws here as well, so a caller that accepts null must test for it first.
    bool boolean(const element& value) {
        bool result = false;
        if (value.get_bool().get(result))
            throw Unsure{};
        return result;
    }

    std::optional<QDateTime> optionalDate(const element& value) {
        if (isAbsent(value))
            return std::nullopt;
        std::string_view view;
        // The limit equals the length of the buffer below, so the loop cannot write past its end.
        if (value.get_string().get(view) || view.size() > 64)
            throw Unsure{};
        // Dates are ASCII: widen them without a heap allocation and let the kit read them.
        char16_t buffer[64];
        for (size_t i = 0; i < view.size(); ++i) {
            const auto byte = static_cast<unsigned char>(view[i]);
            if (byte >= 0x80)
                throw Unsure{};
            buffer[i] = char16_t(byte);
        }
        std::optional<QDateTime> date = parseJsonDate(QStringView(buffer, qsizetype(view.size())));
        // Returning no value here would make an unreadable date look like a null one, so the page
        // is given up instead.
        if (!date)
            throw Unsure{};
        return date;
    }

    std::optional<QUrl> optionalUrl(const element& value) {
        if (isAbsent(value))
            return std::nullopt;
        const QUrl url(text(value), QUrl::StrictMode);
        // Strict mode does not repair malformed text, and a text without a scheme is relative: a
        // bare path such as pull/7 throws.
        if (!url.isValid() || url.isRelative())
            throw Unsure{};
        return url;
    }

    // The element type follows from what read returns. Items keep their order in the document, and
    // a throw for one item gives up the whole page rather than skipping that item.
    template <typename Read>
    auto list(const element& value, Read read)
        -> QList<decltype(read(std::declval<const element&>()))> {
        const array items = asArray(value);
        QList<decltype(read(std::declval<const element&>()))> result;
        // simdjson caps the size it reports for very long arrays, so this is only a hint; append()
        // grows the list where needed.
        result.reserve(qsizetype(items.size()));
        for (const element item : items)
            result.append(read(item));
        return result;
    }

    // A normal return always holds a value, because an object without search throws. Null data is
    // dealt with in envelope().
    std::optional<Envelope::Payload> payload(const element& value) {
        std::optional<Envelope::Payload> result;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "search"sv) {
                claim(seen, 1);
                if (isAbsent(field.value))
                    throw Unsure{};
                result = Envelope::Payload{search(field.value)};
            }
        }
        if (!result)
            throw Unsure{};
        return result;
    }

    QList<Envelope::Failure> failures(const element& value) {
        return list(value, [this](const element& item) {
            std::optional<QString> message;
            unsigned seen = 0;
            for (const auto field : asObject(item)) {
                if (field.key == "message"sv) {
                    claim(seen, 1);
                    message = optionalText(field.value);
                }
            }
            // A null message and a missing one both leave the optional empty and end here.
            if (!message)
                throw Unsure{};
            return Envelope::Failure{*message};
        });
    }

    GitHubProvider::Search search(const element& value) {
        GitHubProvider::Search result;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "issueCount"sv) {
                claim(seen, 1);
                result.issueCount = optionalInteger(field.value);
            } else if (field.key == "pageInfo"sv) {
                claim(seen, 2);
                if (isAbsent(field.value))
                    throw Unsure{};
                result.pageInfo = pageInfo(field.value);
            } else if (field.key == "nodes"sv) {
                claim(seen, 4);
                result.nodes =
                    list(field.value, [this](const element& item) { return node(item); });
            }
        }
        // Bits 2 and 4 are pageInfo and nodes, which are required; issueCount, bit 1, may be
        // missing or null. With issueCount and nodes alone, seen is 5, and 5 & 6 = 4 throws.
        if ((seen & 6) != 6)
            throw Unsure{};
        return result;
    }

    GitHubProvider::PageInfo pageInfo(const element& value) {
        GitHubProvider::PageInfo result;
        unsigned seen = 0;
        // Notes that the member was present. Its value cannot serve as the test, since false is a
        // valid answer.
        bool hasNextPage = false;
        for (const auto field : asObject(value)) {
            if (field.key == "hasNextPage"sv) {
                claim(seen, 1);
                if (isAbsent(field.value))
                    throw Unsure{};
                result.hasNextPage = boolean(field.value);
                hasNextPage = true;
            } else if (field.key == "endCursor"sv) {
                claim(seen, 2);
                // A null or missing cursor is accepted even when hasNextPage is true; the two are
                // not checked against each other.
                result.endCursor = optionalText(field.value);
            }
        }
        if (!hasNextPage)
            throw Unsure{};
        return result;
    }

    // Null gives no Actor, while an object without login and name gives an Actor with both unset.
    // Callers can tell the two apart.
    std::optional<GitHubProvider::Actor> optionalActor(const element& value) {
        if (isAbsent(value))
            return std::nullopt;
        GitHubProvider::Actor actor;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "login"sv) {
                claim(seen, 1);
                actor.login = optionalText(field.value);
            } else if (field.key == "name"sv) {
                claim(seen, 2);
                actor.name = optionalText(field.value);
            }
        }
        return actor;
    }

    // The repository itself may be null, but one that is present must have a nameWithOwner that is
    // not null.
    std::optional<GitHubProvider::Repository> optionalRepository(const element& value) {
        if (isAbsent(value))
            return std::nullopt;
        std::optional<QString> name;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "nameWithOwner"sv) {
                claim(seen, 1);
                name = optionalText(field.value);
            }
        }
        if (!name)
            throw Unsure{};
        return GitHubProvider::Repository{*name};
    }

    std::optional<GitHubProvider::BaseRef> optionalBaseRef(const element& value) {
        if (isAbsent(value))
            return std::nullopt;
        GitHubProvider::BaseRef ref;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "id"sv) {
                claim(seen, 1);
                ref.id = optionalText(field.value);
            } else if (field.key == "refUpdateRule"sv || field.key == "rules"sv) {
                // Never selected by the search document: left to the strict reader.
                throw Unsure{};
            }
        }
        return ref;
    }

    /// {"nodes": [...]} with a required list.
    template <typename Read> auto nodesOf(const element& value, Read read) {
        // The decltype only takes the type of list() and does not call it. The optional tells a
        // missing list from an empty one: an empty nodes list is returned as an empty QList, while
        // an object without nodes throws.
        std::optional<decltype(list(value, read))> nodes;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "nodes"sv) {
                claim(seen, 1);
                nodes = list(field.value, read);
            }
        }
        if (!nodes)
            throw Unsure{};
        return *nodes;
    }

    // A missing requestedReviewer is accepted and gives the same request as a null one.
    GitHubProvider::ReviewRequest reviewRequest(const element& value) {
        GitHubProvider::ReviewRequest request;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "requestedReviewer"sv) {
                claim(seen, 1);
                request.requestedReviewer = optionalActor(field.value);
            }
        }
        return request;
    }

    GitHubProvider::Review review(const element& value) {
        // Held apart from the record until the loop ends, so that a missing or null state is
        // noticed before it is copied. The author may be missing or null.
        std::optional<QString> state;
        GitHubProvider::Review result;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "state"sv) {
                claim(seen, 1);
                state = optionalText(field.value);
            } else if (field.key == "author"sv) {
                claim(seen, 2);
                result.author = optionalActor(field.value);
            }
        }
        if (!state)
            throw Unsure{};
        result.state = *state;
        return result;
    }

    CheckContext::CheckSuite checkSuite(const element& value) {
        CheckContext::CheckSuite suite;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "app"sv) {
                claim(seen, 1);
                // The continue skips just this field: suite.app stays unset and the loop goes on
                // to workflowRun.
                if (isAbsent(field.value))
                    continue;
                std::optional<QString> id;
                // The inner object needs its own seen word because its bits start from 1 again.
                // With the outer word, id would collide with the bit that app has just claimed.
                unsigned appSeen = 0;
                for (const auto appField : asObject(field.value)) {
                    if (appField.key == "id"sv) {
                        claim(appSeen, 1);
                        id = optionalText(appField.value);
                    }
                }
                if (!id)
                    throw Unsure{};
                suite.app = CheckContext::App{*id};
            } else if (field.key == "workflowRun"sv) {
                claim(seen, 2);
                if (!isAbsent(field.value))
                    suite.workflowRun = workflowRun(field.value);
            }
        }
        return suite;
    }

    CheckContext::WorkflowRun workflowRun(const element& value) {
        CheckContext::WorkflowRun run;
        // The only required member of a run. databaseId and file may be missing or null, but a
        // file object that is present must have a path.
        std::optional<qint64> runAttempt;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "databaseId"sv) {
                claim(seen, 1);
                run.databaseId = optionalInteger(field.value);
            } else if (field.key == "runAttempt"sv) {
                claim(seen, 2);
                runAttempt = optionalInteger(field.value);
            } else if (field.key == "file"sv) {
                claim(seen, 4);
                if (isAbsent(field.value))
                    continue;
                std::optional<QString> path;
                unsigned fileSeen = 0;
                for (const auto fileField : asObject(field.value)) {
                    if (fileField.key == "path"sv) {
                        claim(fileSeen, 1);
                        path = optionalText(fileField.value);
                    }
                }
                if (!path)
                    throw Unsure{};
                run.file = CheckContext::WorkflowFile{*path};
            }
        }
        if (!runAttempt)
            throw Unsure{};
        run.runAttempt = *runAttempt;
        return run;
    }

    // One record takes the members of differing kinds of context, so none is required and those
    // not given stay unset. The type name is stored, not checked against the other members.
    CheckContext checkContext(const element& value) {
        CheckContext context;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            const std::string_view key = field.key;
            if (key == "__typename"sv) {
                // A new member needs a bit of its own. Two names sharing one would look like a
                // duplicate, and a page holding both would always go to the strict reader.
                claim(seen, 1 << 0);
                context.typeName = optionalText(field.value);
            } else if (key == "name"sv) {
                claim(seen, 1 << 1);
                context.name = optionalText(field.value);
            } else if (key == "context"sv) {
                claim(seen, 1 << 2);
                context.context = optionalText(field.value);
            } else if (key == "status"sv) {
                claim(seen, 1 << 3);
                context.status = optionalText(field.value);
            } else if (key == "conclusion"sv) {
                claim(seen, 1 << 4);
                context.conclusion = optionalText(field.value);
            } else if (key == "state"sv) {
                claim(seen, 1 << 5);
                context.state = optionalText(field.value);
            } else if (key == "databaseId"sv) {
                claim(seen, 1 << 6);
                context.databaseId = optionalInteger(field.value);
            } else if (key == "startedAt"sv) {
                claim(seen, 1 << 7);
                context.startedAt = optionalDate(field.value);
            } else if (key == "completedAt"sv) {
                claim(seen, 1 << 8);
                context.completedAt = optionalDate(field.value);
            } else if (key == "createdAt"sv) {
                claim(seen, 1 << 9);
                context.createdAt = optionalDate(field.value);
            } else if (key == "checkSuite"sv) {
                claim(seen, 1 << 10);
                if (!isAbsent(field.value))
                    context.checkSuite = checkSuite(field.value);
            }
        }
        return context;
    }

    // Null gives no Commits, but an object must hold a nodes list, which may be empty.
    std::optional<GitHubProvider::Commits> optionalCommits(const element& value) {
        if (isAbsent(value))
            return std::nullopt;
        return GitHubProvider::Commits{
            nodesOf(value, [this](const element& item) { return commitNode(item); })};
    }

    GitHubProvider::CommitNode commitNode(const element& value) {
        std::optional<GitHubProvider::Commit> commit;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            // Other members are passed over before the claim, so repeating one of them does no
            // harm.
            if (field.key != "commit"sv)
                continue;
            claim(seen, 1);
            if (isAbsent(field.value))
                throw Unsure{};
            GitHubProvider::Commit result;
            unsigned commitSeen = 0;
            for (const auto commitField : asObject(field.value)) {
                if (commitField.key == "statusCheckRollup"sv) {
                    claim(commitSeen, 1);
                    if (!isAbsent(commitField.value))
                        result.statusCheckRollup = rollup(commitField.value);
                }
            }
            // Set even when the rollup is null or missing, so an empty commit object is accepted
            // and simply has no check results.
            commit = result;
        }
        if (!commit)
            throw Unsure{};
        return GitHubProvider::CommitNode{*commit};
    }

    // A null rollup is handled in commitNode(); one that is present must have contexts with a
    // nodes list.
    GitHubProvider::Rollup rollup(const element& value) {
        std::optional<GitHubProvider::Contexts> contexts;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            if (field.key == "contexts"sv) {
                claim(seen, 1);
                if (isAbsent(field.value))
                    throw Unsure{};
                contexts = GitHubProvider::Contexts{nodesOf(
                    field.value, [this](const element& item) { return checkContext(item); })};
            }
        }
        if (!contexts)
            throw Unsure{};
        return GitHubProvider::Rollup{*contexts};
    }

    // No member is required, so an empty object gives a Node with its default fields. The checks
    // lie in the helpers, which reject wrong types and incomplete inner objects.
    GitHubProvider::Node node(const element& value) {
        GitHubProvider::Node node;
        unsigned seen = 0;
        for (const auto field : asObject(value)) {
            const std::string_view key = field.key;
            if (key == "number"sv) {
                claim(seen, 1 << 0);
                node.number = optionalInteger(field.value);
            } else if (key == "title"sv) {
                claim(seen, 1 << 1);
                node.title = optionalText(field.value);
            } else if (key == "url"sv) {
                claim(seen, 1 << 2);
                node.url = optionalUrl(field.value);
            } else if (key == "createdAt"sv) {
                claim(seen, 1 << 3);
                node.createdAt = optionalDate(field.value);
            } else if (key == "updatedAt"sv) {
                claim(seen, 1 << 4);
                node.updatedAt = optionalDate(field.value);
            } else if (key == "state"sv) {
                claim(seen, 1 << 5);
                node.state = optionalText(field.value);
            } else if (key == "isDraft"sv) {
                claim(seen, 1 << 6);
                // boolean() would throw on null, so null is passed over and the record keeps its
                // default.
                if (!isAbsent(field.value))
                    node.isDraft = boolean(field.value);
            } else if (key == "mergeable"sv) {
                claim(seen, 1 << 7);
                node.mergeable = optionalText(field.value);
            } else if (key == "baseRefName"sv) {
                claim(seen, 1 << 8);
                node.baseRefName = optionalText(field.value);
            } else if (key == "headRefName"sv) {
                claim(seen, 1 << 9);
                node.headRefName = optionalText(field.value);
            } else if (key == "author"sv) {
                claim(seen, 1 << 10);
                node.author = optionalActor(field.value);
            } else if (key == "repository"sv) {
                claim(seen, 1 << 11);
                node.repository = optionalRepository(field.value);
            } else if (key == "baseRepository"sv) {
                claim(seen, 1 << 12);
                node.baseRepository = optionalRepository(field.value);
            } else if (key == "headRepository"sv) {
                claim(seen, 1 << 13);
                node.headRepository = optionalRepository(field.value);
            } else if (key == "baseRef"sv) {
                claim(seen, 1 << 14);
                node.baseRef = optionalBaseRef(field.value);
            } else if (key == "reviewRequests"sv) {
                claim(seen, 1 << 15);
                // Null leaves the field as it was, while an object with an empty nodes list stores
                // an empty record. The same holds for latestReviews.
                if (!isAbsent(field.value))
                    node.reviewRequests = GitHubProvider::ReviewRequests{nodesOf(
                        field.value, [this](const element& item) { return reviewRequest(item); })};
            } else if (key == "latestReviews"sv) {
                claim(seen, 1 << 16);
                if (!isAbsent(field.value))
                    node.latestReviews = GitHubProvider::Reviews{
                        nodesOf(field.value, [this](const element& item) { return review(item); })};
            } else if (key == "commits"sv) {
                claim(seen, 1 << 17);
                node.commits = optionalCommits(field.value);
            }
        }
        return node;
    }

    // Both the limit tested in text() and the size of a slot's buffer, so the copy there fits.
    static constexpr size_t maximumCachedText = 64;
    // A prime count, so that regular patterns in the weighted sum do not crowd into a few slots.
    static constexpr size_t cacheSlots = 1021;
    // A size of 0 marks an unused slot. The bytes need no initial value, as they are compared only
    // after the size has matched.
    struct CachedText {
        size_t size = 0;
        char bytes[maximumCachedText];
        QString text;
    };
    // Made at full length and never resized, so any remainder of cacheSlots is a valid index and
    // the reference held in text() stays good.
    std::vector<CachedText> m_texts = std::vector<CachedText>(cacheSlots);
};

} // namespace

std::optional<Envelope> SearchReplyFastReader::read(const QByteArray& json) {
    // One parser per thread keeps its buffers between pages.
    thread_local simdjson::dom::parser parser(simdjson::SIMDJSON_MAXSIZE_BYTES);
    // Runs once per thread, after the parser above is constructed. allocate() returns zero on
    // success, hence the negation; a failure is remembered, and the thread then leaves its pages
    // to the strict reader.
    thread_local bool prepared = !parser.allocate(0, maximumDepth);
    if (!prepared)
        return std::nullopt;
    element root;
    // Malformed, empty or too deeply nested input ends here. By default this overload copies the
    // bytes into a padded buffer, so json needs no spare room after its end.
    if (parser.parse(json.constData(), size_t(json.size())).get(root))
        return std::nullopt;
    try {
        Reader reader;
        return reader.envelope(root);
    } catch (const Unsure&) {
        // Other exceptions, such as std::bad_alloc, are not caught and reach the caller.
        return std::nullopt;
    }
}
