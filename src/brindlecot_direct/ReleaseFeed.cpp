/*
 * Turns feed bytes into a checked version and page, or throws at the first fault. fromJson() takes
 * each member through requiredText() and then its own check, so a returned feed has passed them
 * all.
 */
#include "brindlecot_direct/ReleaseFeed.h"

#include "brindlecot_direct/UpdateCheckError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

// A missing key gives an undefined value, which is not a string, so absence and a wrong type end
// in the same error.
QString requiredText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw UpdateCheckError(QStringLiteral("The update feed has no text \"%1\".").arg(key));
    return value.toString();
}

// For "1.2.3-beta" parsing stops at index 5 of 10, so the text is refused. Empty text stops at 0,
// equal to its size, and only the null test catches it.
QVersionNumber parseVersion(const QString& text) {
    qsizetype suffixIndex = -1;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffixIndex);
    if (version.isNull() || suffixIndex != text.size())
        throw UpdateCheckError(
            QStringLiteral("The update feed's version \"%1\" is not valid.").arg(text));
    return version;
}

bool isHttpsPage(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

ReleaseFeed ReleaseFeed::fromJson(const QByteArray& document) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        throw UpdateCheckError(QStringLiteral("The update feed is not a valid JSON object."));

    const QJsonObject object = json.object();
    ReleaseFeed feed;
    feed.version = parseVersion(requiredText(object, QStringLiteral("version")));
    // Strict mode leaves a malformed address invalid instead of repairing it, and isHttpsPage()
    // then refuses it.
    feed.releasePage = QUrl(requiredText(object, QStringLiteral("url")), QUrl::StrictMode);
    if (!isHttpsPage(feed.releasePage))
        throw UpdateCheckError(
            QStringLiteral("The update feed's release page is not an https address."));
    return feed;
}
