#include "brindlecot_direct/StartUp.h"

#include <QDBusConnection>
#include <QThread>
#include <QTimer>

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <chrono>

StartUp::StartUp() {
    // Qt takes the first thread that uses it for the main thread; the cache's reader (a QFile)
    // must not be first, so this thread claims it now.
    QThread::currentThread();
    m_cacheRead = std::async(std::launch::async, [] { return PullRequestDiskCache().load(); });
    m_fontconfig = std::thread([] { FcInit(); });
}

StartUp::~StartUp() {
    if (m_fontconfig.joinable())
        m_fontconfig.join();
}

void StartUp::applicationMade() {
    // Qt keeps the connection; the next sessionBus() call takes it, or waits for it.
    m_sessionBus = std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
}

PullRequestDiskCache StartUp::takeCache() {
    if (m_fontconfig.joinable())
        m_fontconfig.join();
    return PullRequestDiskCache(std::nullopt, std::move(m_cacheRead));
}

void StartUp::windowMade() {
    QTimer::singleShot(std::chrono::seconds(1), [] { malloc_trim(0); });
}
