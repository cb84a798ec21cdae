// Any bytes as a search page: either a DecodingError or records that map without fault.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"
#include "pull_request_model/JsonDecoding.h"

#include <cstddef>
#include <cstdint>

// Feeds the fuzzer's bytes through envelope decoding and then maps every decoded node to a pull
// request, discarding the results; only DecodingError counts as an expected outcome, so any other
// exception escapes and libFuzzer reports a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const GitHubProvider::Envelope envelope = GitHubProvider::Envelope::decode(bytes);
        if (!envelope.data)
            return 0;
        for (const GitHubProvider::Node& node : envelope.data->search.nodes) {
            // A node without a base ref has no rules to count, so the mapping gets nullopt.
            const std::optional<qint64> required =
                node.baseRef ? node.baseRef->requiredApprovingReviewCount() : std::nullopt;
            GitHubProvider::makePullRequest(node, QStringLiteral("github.com"), required);
        }
    } catch (const DecodingError&) {
    }
    return 0;
}
