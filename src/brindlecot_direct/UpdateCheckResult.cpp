/*
 * Turns a feed document and the running version into one result value; feed errors become failed
 * results here instead of reaching the caller as exceptions.
 */
#include "brindlecot_direct/UpdateCheckResult.h"

#include "brindlecot_direct/ReleaseFeed.h"
#include "brindlecot_direct/UpdateCheckError.h"

UpdateCheckResult UpdateCheckResult::failure(QString reason) {
    UpdateCheckResult result;
    result.kind = Kind::failed;
    result.reason = std::move(reason);
    return result;
}

UpdateCheckResult UpdateCheckResult::decide(const QByteArray& feedDocument,
                                            const QVersionNumber& currentVersion) {
    ReleaseFeed feed;
    try {
        feed = ReleaseFeed::fromJson(feedDocument);
    } catch (const UpdateCheckError& error) {
        return failure(error.message());
    }

    UpdateCheckResult result;
    result.latestVersion = feed.version;
    // "1.2" and "1.2.0" name the same release.
    if (QVersionNumber::compare(feed.version.normalized(), currentVersion.normalized()) <= 0) {
        // Version 1.2 against a running 1.3 compares below zero and lands here too; releasePage
        // stays empty, so there is no page to offer.
        result.kind = Kind::upToDate;
        return result;
    }
    result.kind = Kind::updateAvailable;
    result.releasePage = feed.releasePage;
    return result;
}
