// Any bytes as a search page: either a DecodingError or records that map without fault. The
// single-pass reader must also agree with the parsed document's reader on the syntax: what
// one accepts the other accepts, and a syntax error is the same error.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"
#include "pull_request_model/JsonDecoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

/// The parsed document's verdict on the syntax: empty when the bytes are valid JSON.
QString syntaxError(const QByteArray& bytes) {
    try {
        JsonReader::parse(bytes);
    } catch (const DecodingError& error) {
        return error.message();
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString syntax = syntaxError(bytes);
    try {
        const GitHubProvider::Envelope envelope = GitHubProvider::Envelope::decode(bytes);
        if (!syntax.isEmpty())
            std::abort(); // accepted what is not JSON
        if (!envelope.data)
            return 0;
        for (const GitHubProvider::Node& node : envelope.data->search.nodes) {
            const std::optional<qint64> required =
                node.baseRef ? node.baseRef->requiredApprovingReviewCount() : std::nullopt;
            GitHubProvider::makePullRequest(node, QStringLiteral("github.com"), required);
        }
    } catch (const DecodingError& error) {
        if (!syntax.isEmpty() && error.message() != syntax)
            std::abort(); // a syntax error other than the document's first
    }
    return 0;
}
