#pragma once

#include "brindlecot/services/CachedPullRequestSnapshot.h"

#include <QUrl>

#include <optional>

/// Where the last refresh's result is kept, its one writer and its reader. A plain value: it
/// holds only the file's location and may be copied freely.
class PullRequestDiskCache {
public:
    /// `fileURL` is used unchanged (a local file address); without one, the default location
    /// `$XDG_DATA_HOME/app.brindlecot.Brindlecot/pull-requests.json`.
    explicit PullRequestDiskCache(std::optional<QUrl> fileURL = std::nullopt);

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
    /// content throws (DecodingError). Takes the result of a pending prefetch() of the same
    /// file.
    std::optional<CachedPullRequestSnapshot> load() const;

    /// Starts load() of the file on another thread, for the next load() of that file in this
    /// process to take instead of reading it again: the application reads its cache while it
    /// connects to the display. A save() to the file drops a result not taken yet.
    void prefetch() const;

private:
    QUrl m_fileURL;
};
