// Any bytes as the cache file: either a DecodingError, or a snapshot whose file, as the cache
// writes it, reads back and is written again byte for byte. (The first writing may change
// what was read: a date loses its fraction of a second, an address takes its encoded form.)
#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "pull_request_model/JsonDecoding.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CachedPullRequestSnapshot snapshot;
    try {
        snapshot = CachedPullRequestSnapshot::fromJsonBytes(bytes);
    } catch (const DecodingError&) {
        return 0;
    }
    const QByteArray written = snapshot.toJsonBytes();
    try {
        if (CachedPullRequestSnapshot::fromJsonBytes(written).toJsonBytes() != written)
            qFatal("the file written does not read back as itself: %s", written.constData());
    } catch (const DecodingError& error) {
        qFatal("the file written does not read back (%s): %s", error.what(), written.constData());
    }
    return 0;
}
