// Shared by every fuzz target: when fuzzing into a corpus folder, adds the target's checked-in
// seed replies (BRINDLECOT_FUZZ_SEEDS) as a further corpus folder (libFuzzer reads its
// arguments after this call), so that every run starts from well-formed replies. Runs on
// single inputs (reproducing a crash) are left alone.

#include <sys/stat.h>

namespace {

bool isFolder(const char* path) {
    struct stat status {};
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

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
