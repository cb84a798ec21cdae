#pragma once

#include "brindlecot/services/CachedPullRequestSnapshot.h"

#include <QUrl>

#include <optional>

/// Where the last refresh's result is kept, and the one writer of that file. A plain value:
/// it holds only the file's location and may be copied freely. Reading the file back is the
/// model's business (it reads `fileURL()` and decodes CachedPullRequestSnapshot itself).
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

private:
    QUrl m_fileURL;
};
