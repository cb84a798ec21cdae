// Any bytes as one line of the repository listing: a DecodingError or a record.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"
#include "pull_request_model/JsonDecoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        GitHubProvider::APIRepository::decode(bytes);
    } catch (const DecodingError&) {
    }
    return 0;
}
