#include "brindlecot/services/PullRequestDiskCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <future>
#include <stdexcept>

namespace {

const QString bundleIdentifier = QStringLiteral("app.brindlecot.Brindlecot");
const QString fileName = QStringLiteral("pull-requests.json");

[[noreturn]] void fail(const QString& reason) {
    throw std::runtime_error(reason.toStdString());
}

std::optional<CachedPullRequestSnapshot> readFile(const QString& path) {
    // Opening a FIFO would wait for a writer, and a device may never end: only a regular file
    // (a symlink to one included) can hold a snapshot.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return CachedPullRequestSnapshot::fromJsonBytes(file.readAll());
}

} // namespace

PullRequestDiskCache::PullRequestDiskCache(std::optional<QUrl> fileURL)
    : m_fileURL(fileURL ? *fileURL : defaultFileURL()) {}

PullRequestDiskCache::PullRequestDiskCache(std::optional<QUrl> fileURL, EarlierRead earlierRead)
    : PullRequestDiskCache(std::move(fileURL)) {
    m_earlierRead = std::make_shared<EarlierRead>(std::move(earlierRead));
}

QUrl PullRequestDiskCache::defaultFileURL() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QUrl::fromLocalFile(dataHome + QLatin1Char('/') + bundleIdentifier + QLatin1Char('/') +
                               fileName);
}

std::optional<CachedPullRequestSnapshot> PullRequestDiskCache::load() const {
    if (m_earlierRead && m_earlierRead->valid()) {
        EarlierRead taken = std::move(*m_earlierRead);
        return taken.get();
    }
    return readFile(m_fileURL.toLocalFile());
}

void PullRequestDiskCache::save(const CachedPullRequestSnapshot& snapshot) const {
    // What was read before this write must not be taken for the file's content afterwards.
    if (m_earlierRead)
        *m_earlierRead = {};
    const QByteArray bytes = snapshot.toJsonBytes();
    const QString path = m_fileURL.toLocalFile();
    if (path.isEmpty())
        fail(
            QStringLiteral("The cache location %1 is not a local file.").arg(m_fileURL.toString()));

    // QSaveFile cannot open inside a missing folder.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("The folder %1 could not be created.").arg(folder));

    // Written beside the target and renamed over it, so a reader sees the old file or the new one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(QStringLiteral("%1 could not be written: %2").arg(path, reason));
    }
    if (!file.commit())
        fail(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));
}
