#pragma once

#include "brindlecot/services/PullRequestDiskCache.h"

#include <future>
#include <thread>

/// The start-up work that the application does on other threads, or later, so that its first
/// rows show sooner and the idle application holds less. Each step is kept because it pays
/// for itself: the figures are what leaving it out cost in bench/app (start to the first
/// painted rows from a cache of 1,000 pull requests on Xvfb, about 80 ms with every step in
/// place, and idle memory; medians of 25 starts, twice). Without all four, the start took
/// about 20 ms longer.
///
///     StartUp startUp;                    // before QApplication
///     QApplication application(argc, argv);
///     startUp.applicationMade();
///     BrindlecotDirectApp app(startUp.takeCache());
///     startUp.windowMade();
class StartUp {
public:
    /// Before the application object exists, while it will connect to the display:
    /// - reads the pull-request cache on another thread (about 9 ms sooner);
    /// - runs fontconfig's start (its configuration and font caches, which the first text
    ///   needs) on another thread (about 8 ms sooner).
    StartUp();
    ~StartUp();

    /// Right after the application object exists: connects to the session bus (for
    /// notifications and the desktop's colour scheme) on a helper thread while the window is
    /// built, since Qt's first connection takes milliseconds even without a bus (about 4 ms
    /// sooner). The first user of the bus waits only for what is left.
    void applicationMade();

    /// The disk cache at its default location, whose first load() takes the read begun
    /// above. Waits for fontconfig's start first, which must be over before Qt's fonts are
    /// used. Once.
    PullRequestDiskCache takeCache();

    /// Once the window is made: hands back to the system, a second later, the memory that
    /// start-up freed between what it keeps (the cache's parsed document, fontconfig's
    /// configuration), which the allocator keeps otherwise (about 0.5 MiB less PSS, 0.1 MiB
    /// less VmRSS).
    void windowMade();

    StartUp(const StartUp&) = delete;
    StartUp& operator=(const StartUp&) = delete;

private:
    PullRequestDiskCache::EarlierRead m_cacheRead;
    std::thread m_fontconfig;
    std::future<void> m_sessionBus;
};
