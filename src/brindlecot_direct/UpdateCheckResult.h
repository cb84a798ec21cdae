#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

/// What one update check found, as a value that the dialog shows and tests compare.
struct UpdateCheckResult {
    enum class Kind { upToDate, updateAvailable, failed };

    Kind kind = Kind::failed;
    /// The feed's version: the newest release for upToDate and updateAvailable; null for failed.
    QVersionNumber latestVersion;
    /// The release page to offer; set only for updateAvailable, and then always https.
    QUrl releasePage;
    /// The reason shown to the user; set only for failed.
    QString reason;

    static UpdateCheckResult failure(QString reason);

    /// Decides from a fetched feed document and the running version. A newer feed version
    /// is an offer; the same or an older one means up to date; a document that is not a
    /// valid feed is a failure with its reason, never an offer.
    static UpdateCheckResult decide(const QByteArray& feedDocument,
                                    const QVersionNumber& currentVersion);

    friend bool operator==(const UpdateCheckResult&, const UpdateCheckResult&) = default;
};
