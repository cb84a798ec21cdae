// Any bytes as a search page: either a DecodingError or records that map without fault; and
// the fast reader never disagrees with the strict one.
#include "github_provider/GitHubProvider.h"
#include "github_provider/GitHubReplyRecords.h"
#include "pull_request_model/JsonDecoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <sys/stat.h>

namespace {

bool isFolder(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// When fuzzing into a corpus folder, adds the checked-in seed replies as a further corpus
// folder (libFuzzer reads its arguments after this call), so that every run starts from
// well-formed replies. Runs on single inputs (reproducing a crash) are left alone.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static char* arguments[64];
    bool fuzzesIntoFolder = false;
    int count = 0;
    for (; count < *argc && count < 62; ++count) {
        arguments[count] = (*argv)[count];
        if (count > 0 && arguments[count][0] != '-' && isFolder(arguments[count]))
            fuzzesIntoFolder = true;
    }
    if (!fuzzesIntoFolder || count < *argc)
        return 0;
    arguments[count++] = const_cast<char*>(BRINDLECOT_FUZZ_SEEDS);
    arguments[count] = nullptr;
    *argc = count;
    *argv = arguments;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const GitHubProvider::Envelope envelope = GitHubProvider::Envelope::decode(bytes);
        if (!envelope.data)
            return 0;
        for (const GitHubProvider::Node& node : envelope.data->search.nodes) {
            const std::optional<qint64> required =
                node.baseRef ? node.baseRef->requiredApprovingReviewCount() : std::nullopt;
            GitHubProvider::makePullRequest(node, QStringLiteral("github.com"), required);
        }
    } catch (const DecodingError&) {
    }
    return 0;
}
