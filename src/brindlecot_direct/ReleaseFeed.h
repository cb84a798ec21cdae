#pragma once

#include <QByteArray>
#include <QUrl>
#include <QVersionNumber>

/// The release feed that the updater reads: one JSON object naming the newest release.
///
///     {"version": "1.2.3", "url": "https://brindlecot.app/releases/1.2.3"}
///
/// - "version": the newest release's version, dotted decimal numbers only ("1.2", "1.2.3");
///   anything after the numbers (such as "1.2.3-beta") makes the feed invalid.
/// - "url": the release page that the user is sent to; it must be an absolute https address
///   with a host. The updater only opens this page; it never downloads or runs anything.
///
/// Other members are ignored, so that later feeds can say more to later versions.
struct ReleaseFeed {
    QVersionNumber version;
    QUrl releasePage;

    /// Reads a feed document. Throws UpdateCheckError naming what is wrong when the document
    /// is not a JSON object, lacks either member, has a member of the wrong type, or its
    /// version or page is not valid (a page that is not https is not valid).
    static ReleaseFeed fromJson(const QByteArray& document);

    friend bool operator==(const ReleaseFeed&, const ReleaseFeed&) = default;
};
