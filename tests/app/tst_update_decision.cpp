// The update decision: a fetched feed document and the running version give exactly one
// outcome, and nothing that is not a valid feed with an https release page is ever offered.

#include "brindlecot_direct/ReleaseFeed.h"
#include "brindlecot_direct/UpdateCheckError.h"
#include "brindlecot_direct/UpdateCheckResult.h"

#include <QTest>

using Kind = UpdateCheckResult::Kind;

// Feeds go through UpdateCheckResult::decide(), which hands back a result for valid and invalid
// feeds alike. ReleaseFeed::fromJson() is also called directly, and it throws where decide()
// reports a failure.
class TestUpdateDecision : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decide_data();
    void decide();
    void invalidFeedIsFailure_data();
    void invalidFeedIsFailure();
    void readsFeedMembers();
};

// Fetched columns must match their declared type exactly, so kind holds the enum itself; the plain
// literals streamed for the versions become QString.
void TestUpdateDecision::decide_data() {
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("current");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("latest");

    // Puts the version into the JSON unescaped, so it suits only text without quotes or
    // backslashes. The page stays the same valid https address, which leaves the version as the
    // only thing that varies.
    const auto feed = [](const char* version) {
        return QByteArray(R"({"version": ")") + version +
               R"(", "url": "https://brindlecot.app/releases/x"})";
    };
    QTest::newRow("newer patch") << feed("0.1.1") << "0.1.0" << Kind::updateAvailable << "0.1.1";
    QTest::newRow("newer major") << feed("2.0.0") << "1.9.9" << Kind::updateAvailable << "2.0.0";
    // As text "0.10.0" sorts before "0.9.0", because 1 comes before 9; by segments, 10 is greater
    // than 9.
    QTest::newRow("compares numbers, not text")
        << feed("0.10.0") << "0.9.0" << Kind::updateAvailable << "0.10.0";
    QTest::newRow("same") << feed("0.1.0") << "0.1.0" << Kind::upToDate << "0.1.0";
    QTest::newRow("older") << feed("0.0.9") << "0.1.0" << Kind::upToDate << "0.0.9";
    QTest::newRow("shorter form of the same") << feed("0.1") << "0.1.0" << Kind::upToDate << "0.1";
    QTest::newRow("longer form of the same")
        << feed("0.1.0.0") << "0.1.0" << Kind::upToDate << "0.1.0.0";
    QTest::newRow("longer and newer")
        << feed("0.1.0.1") << "0.1.0" << Kind::updateAvailable << "0.1.0.1";
    // This page is on a different host from the other rows' page: the offer depends on https, not
    // on the host name.
    QTest::newRow("extra members ignored")
        << QByteArray(
               R"({"version": "3.0", "url": "https://example.org/r", "notes": ["x"], "size": 12})")
        << "1.0" << Kind::updateAvailable << "3.0";
}

void TestUpdateDecision::decide() {
    QFETCH(QByteArray, feed);
    QFETCH(QString, current);
    QFETCH(Kind, kind);
    QFETCH(QString, latest);

    const UpdateCheckResult result =
        UpdateCheckResult::decide(feed, QVersionNumber::fromString(current));
    QCOMPARE(result.kind, kind);
    // Equality counts trailing zeros, so latestVersion must hold the feed's version as written:
    // 0.1 must not come back as 0.1.0.
    QCOMPARE(result.latestVersion, QVersionNumber::fromString(latest));
    QVERIFY(result.reason.isEmpty());
    // These feeds all carry a page, but the result passes it on only with an offer.
    if (kind == Kind::updateAvailable)
        QCOMPARE(result.releasePage.scheme(), QStringLiteral("https"));
    else
        QVERIFY(result.releasePage.isEmpty());
}

void TestUpdateDecision::invalidFeedIsFailure_data() {
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("reason");

    const QString notObject = QStringLiteral("The update feed is not a valid JSON object.");
    const QString noVersion = QStringLiteral("The update feed has no text \"version\".");
    const QString noUrl = QStringLiteral("The update feed has no text \"url\".");
    const QString notHttps =
        QStringLiteral("The update feed's release page is not an https address.");

    QTest::newRow("empty") << QByteArray() << notObject;
    QTest::newRow("html error page") << QByteArray("<html><body>Moved</body></html>") << notObject;
    // The object inside would make a valid offer, so the top level itself has to be an object.
    QTest::newRow("array") << QByteArray(R"([{"version": "9.0", "url": "https://a.example/"}])")
                           << notObject;
    QTest::newRow("truncated") << QByteArray(R"({"version": "9.0", "url": "https://a.exa)")
                               << notObject;
    QTest::newRow("no version") << QByteArray(R"({"url": "https://a.example/"})") << noVersion;
    QTest::newRow("numeric version")
        << QByteArray(R"({"version": 9, "url": "https://a.example/"})") << noVersion;
    QTest::newRow("null version") << QByteArray(R"({"version": null, "url": "https://a.example/"})")
                                  << noVersion;
    // An empty string is still text, so it gets past the "no text" reason and fails as a version
    // instead.
    QTest::newRow("empty version")
        << QByteArray(R"({"version": "", "url": "https://a.example/"})")
        << QStringLiteral("The update feed's version \"\" is not valid.");
    // QVersionNumber::fromString() stops at the suffix and would read this as 9.0, so leftover
    // characters have to count as an error.
    QTest::newRow("version with suffix")
        << QByteArray(R"({"version": "9.0-beta", "url": "https://a.example/"})")
        << QStringLiteral("The update feed's version \"9.0-beta\" is not valid.");
    QTest::newRow("version words")
        << QByteArray(R"({"version": "latest", "url": "https://a.example/"})")
        << QStringLiteral("The update feed's version \"latest\" is not valid.");
    QTest::newRow("no url") << QByteArray(R"({"version": "9.0"})") << noUrl;
    QTest::newRow("url not text")
        << QByteArray(R"({"version": "9.0", "url": {"href": "https://a.example/"}})") << noUrl;
    QTest::newRow("http page") << QByteArray(R"({"version": "9.0", "url": "http://a.example/r"})")
                               << notHttps;
    // The raw string needs its own delimiter, because the bracket and quote that follow the 1
    // would end a plain one.
    QTest::newRow("script page")
        << QByteArray(R"feed({"version": "9.0", "url": "javascript:alert(1)"})feed") << notHttps;
    QTest::newRow("file page") << QByteArray(R"({"version": "9.0", "url": "file:///etc/passwd"})")
                               << notHttps;
    QTest::newRow("relative page")
        << QByteArray(R"({"version": "9.0", "url": "/releases/9.0"})") << notHttps;
    // The scheme is right here; the missing host is what makes it fail.
    QTest::newRow("https without host")
        << QByteArray(R"({"version": "9.0", "url": "https:///r"})") << notHttps;
    QTest::newRow("malformed page")
        << QByteArray(R"({"version": "9.0", "url": "https://a b.example/"})") << notHttps;
}

void TestUpdateDecision::invalidFeedIsFailure() {
    QFETCH(QByteArray, feed);
    QFETCH(QString, reason);

    // An older current version, so that anything parsed by mistake would become an offer.
    const UpdateCheckResult result = UpdateCheckResult::decide(feed, QVersionNumber(0, 0, 1));
    QCOMPARE(result.kind, Kind::failed);
    QCOMPARE(result.reason, reason);
    QVERIFY(result.releasePage.isEmpty());

    // The parser must throw for the same bytes, so that decide() and a direct caller agree on what
    // is invalid.
    QVERIFY_THROWS_EXCEPTION(UpdateCheckError, ReleaseFeed::fromJson(feed));
}

// The query and the fragment are part of the address and must survive the parsing.
void TestUpdateDecision::readsFeedMembers() {
    const ReleaseFeed feed = ReleaseFeed::fromJson(
        R"({"version": "1.12.3", "url": "https://brindlecot.app/releases/1.12.3?from=linux#notes"})");
    QCOMPARE(feed.version, QVersionNumber(1, 12, 3));
    QCOMPARE(feed.releasePage,
             QUrl(QStringLiteral("https://brindlecot.app/releases/1.12.3?from=linux#notes")));
}

// Nothing here needs a window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestUpdateDecision)
#include "tst_update_decision.moc"
