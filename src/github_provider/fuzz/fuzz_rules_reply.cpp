// Any bytes as a rules reply: either a DecodingError or branches whose counts can be read.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"
#include "pull_request_model/JsonDecoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const GitHubProvider::BaseRulesEnvelope envelope =
            GitHubProvider::BaseRulesEnvelope::decode(bytes);
        if (!envelope.data)
            return 0;
        for (const std::optional<GitHubProvider::BaseRef>& ref : envelope.data->nodes) {
            if (ref)
                ref->requiredApprovingReviewCount();
        }
    } catch (const DecodingError&) {
    }
    return 0;
}
