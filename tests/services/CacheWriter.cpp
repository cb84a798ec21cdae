// Saves ever newer snapshots to one cache file until it is killed, so that a test can kill it
// in the middle of a save. Before each save it prints "saving <generation>", after it
// "saved <generation> <microseconds>".

#include "SampleSnapshots.h"

#include "brindlecot/services/PullRequestDiskCache.h"

#include <QElapsedTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <cache file> <pull requests per snapshot>\n", argv[0]);
        return 2;
    }
    const PullRequestDiskCache cache(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    const int count = std::atoi(argv[2]);
    for (int generation = 1;; ++generation) {
        const CachedPullRequestSnapshot snapshot =
            sampleSnapshot(count + generation % 7, generation);
        std::printf("saving %d\n", generation);
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        cache.save(snapshot);
        std::printf("saved %d %lld\n", generation,
                    static_cast<long long>(timer.nsecsElapsed() / 1000));
        std::fflush(stdout);
    }
}
