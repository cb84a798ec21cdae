#pragma once

#include "brindlecot/services/CachedPullRequestSnapshot.h"

#include <QUrl>

#include <future>
#include <memory>
#include <optional>

/// Where the last refresh's result is kept, its one writer and its reader. A plain value: it
/// holds the file's location, and an earlier read of the file when it was given one, which its
/// copies share; it is used on one thread at a time.
class PullRequestDiskCache {
public:
    /// What load() gave when it ran elsewhere, on another thread.
    using EarlierRead = std::future<std::optional<CachedPullRequestSnapshot>>;

    /// `fileURL` is used unchanged (a local file address); without one, the default location
    /// `$XDG_DATA_HOME/app.brindlecot.Brindlecot/pull-requests.json`.
    explicit PullRequestDiskCache(std::optional<QUrl> fileURL = std::nullopt);

    /// A cache whose first load() takes `earlierRead`, a load() of the same file begun before
    /// (start-up reads the file while it connects to the display), instead of reading the
    /// file again; a save() that comes first drops it.
    PullRequestDiskCache(std::optional<QUrl> fileURL, EarlierRead earlierRead);

    /// The default location described above, looked up afresh at each call.
    static QUrl defaultFileURL();

    QUrl fileURL() const { return m_fileURL; }

    /// Encodes the snapshot, creates the folder chain that holds the file when it is missing,
    /// and replaces the file atomically, so that a reader only ever finds the whole old file
    /// or the whole new one. Throws std::runtime_error (with a readable reason) when the folder
    /// cannot be created or the file cannot be written; the earlier file then stays as it was.
    void save(const CachedPullRequestSnapshot& snapshot) const;

    /// Reads the file back: nothing when it is not a regular file (a FIFO, a folder or a
    /// device is never opened, so nothing waits) or cannot be opened; throws what decoding its
    /// content throws (DecodingError). The first call takes the earlier read, if any.
    std::optional<CachedPullRequestSnapshot> load() const;

private:
    QUrl m_fileURL;
    /// Shared by the copies, so that only one of them takes it.
    std::shared_ptr<EarlierRead> m_earlierRead;
};
