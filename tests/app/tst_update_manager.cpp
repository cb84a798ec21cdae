// The updater and its manager against a real HTTP exchange on loopback: the flag that enables
// "Check for Updates…", the feed fetch (through the network module built beside the
// application) with its failures and limits (time, size, no redirect from https to http), and
// the dialog that ends a check, whose feed texts are never markup.

#include "LoopbackFeedServer.h"

#include "brindlecot_direct/UpdateManager.h"
#include "brindlecot_direct/Updater.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

using Kind = UpdateCheckResult::Kind;
using namespace std::chrono_literals;

namespace {

// Milliseconds, and twice the 30 s that configuration() gives a check by default, so a check that
// runs into its own timeout still reports before the test gives up. Waits end as soon as their
// condition holds, so a high limit costs time only on failure.
constexpr int waitLimit = 60000;

// Newer than the 1.0.0 that configuration() claims to run. The version and the page are repeated
// in the expectations of fetch(), offerOpensReleasePage_data() and dialogTells_data(), so they
// change together.
const QByteArray newerFeed =
    R"({"version": "4.5.6", "url": "https://brindlecot.app/releases/4.5.6"})";

/// The newer feed padded with JSON white space to `size` bytes.
QByteArray newerFeedOfSize(qsizetype size) {
    // White space after the object is legal JSON, so only the size changes and the feed stays a
    // valid offer. A size below the feed's own length adds nothing and returns it unpadded.
    return newerFeed + QByteArray(size - newerFeed.size(), ' ');
}

// An unreadable file gives an empty array, which yields a null certificate or key; initTestCase()
// checks for both, so a missing fixture stops the run there.
QByteArray readFixture(const char* name) {
    QFile file(QStringLiteral(TLS_FIXTURES_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Receives what the dialog asks the desktop to open, in place of the browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened; init() empties the list, so a test sees only its
    // own.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this slot by its name, given as the string "open" in initTestCase(),
    // so a rename here compiles but breaks the handler.
    void open(const QUrl& url) { opened.append(url); }
};

// Matches the whole text exactly and returns null when no button has it; the caller checks for
// that before it clicks.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// Tests build their own Updater or UpdateManager from configuration(), start a check and watch its
// signals with a QSignalSpy, while the two loopback servers live as long as the test object.
// Because the servers' request counts run on from test to test, a test notes the count first and
// compares the difference.
class TestUpdateManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void builtInConfiguration();
    void fetch_data();
    void fetch();
    void timesOut();
    void stopsReadingAFeedThatNeverEnds();
    void reportsARedirectToPlainHttp();
    void refusesPlainHttpFeed();
    void missingFetchModule();
    void flagFollowsUpdater();
    void goneManagerIgnoresLateValues();
    void offerOpensReleasePage_data();
    void offerOpensReleasePage();
    void dialogTells_data();
    void dialogTells();
    void newCheckReplacesOpenDialog();

private:
    // The timeout is a parameter because timesOut() needs a short one; other tests change the
    // returned copy instead.
    Updater::Configuration configuration(std::chrono::milliseconds timeout = 30s) const;

    LoopbackFeedServer m_server;
    // Not reset by init(): a test that uses this server sets its response itself.
    LoopbackFeedServer m_secureServer;
    UrlRecorder m_urls;
};

void TestUpdateManager::initTestCase() {
    QVERIFY(m_server.listen());
    // The https server's certificate (for 127.0.0.1) is trusted by this process alone.
    const QSslCertificate certificate(readFixture("loopback-certificate.pem"));
    // The algorithm must match the key in the file, or the key comes out null.
    const QSslKey key(readFixture("loopback-key.pem"), QSsl::Ec);
    QVERIFY(!certificate.isNull());
    QVERIFY(!key.isNull());
    // The default configuration is returned by value, so the copy with the added certificate has
    // to be set again to take effect. Requests made later in this process without a configuration
    // of their own then accept the https server.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    QVERIFY(m_secureServer.listenSecurely(certificate, key));
    // Release pages are https, but http is caught as well, so that a wrongly opened plain address
    // would show up in the recorder and not start a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
}

// Runs before each test function and each data row. Tests leave the server holding, hanging up or
// sending without end, and the next one relies on a plain answer with the newer feed.
void TestUpdateManager::init() {
    m_server.setMode(LoopbackFeedServer::Mode::answer);
    m_server.setResponse(200, newerFeed);
    m_urls.opened.clear();
}

// The handlers refer to m_urls, which goes with the test object, so they are removed while it
// still exists.
void TestUpdateManager::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

// The address comes from m_server, so it must already be listening. That server speaks plain http,
// hence the permission for an insecure feed; the fetch module is left at its default.
Updater::Configuration TestUpdateManager::configuration(std::chrono::milliseconds timeout) const {
    Updater::Configuration configuration;
    configuration.feedAddress = m_server.address();
    configuration.currentVersion = QVersionNumber(1, 0, 0);
    configuration.timeout = timeout;
    configuration.allowsInsecureFeed = true;
    return configuration;
}

// The expected version and address are macros passed in by the build, so this test notices when
// the build and the application disagree.
void TestUpdateManager::builtInConfiguration() {
    const Updater::Configuration builtIn = Updater::builtInConfiguration();
    QCOMPARE(builtIn.currentVersion, QVersionNumber::fromString(QStringLiteral(EXPECTED_VERSION)));
    QCOMPARE(builtIn.feedAddress, QUrl(QStringLiteral(EXPECTED_FEED_URL)));
    QCOMPARE(builtIn.timeout, std::chrono::milliseconds(30s));
    // The permission that the loopback tests give themselves must stay off in what the application
    // uses; refusesPlainHttpFeed() shows what happens then.
    QVERIFY(!builtIn.allowsInsecureFeed);
    // Found where it was built: the application's own tree in a build, its lib folder installed.
    QVERIFY(builtIn.fetchModule.isEmpty());
    QVERIFY2(QFileInfo(Updater::defaultFetchModule()).isFile(),
             qPrintable(Updater::defaultFetchModule()));
}

// The reason column holds the start of the expected text, or nothing for a check that succeeds.
void TestUpdateManager::fetch_data() {
    QTest::addColumn<LoopbackFeedServer::Mode>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("reason");

    using Mode = LoopbackFeedServer::Mode;
    QTest::newRow("newer") << Mode::answer << 200 << newerFeed << Kind::updateAvailable
                           << QString();
    QTest::newRow("same") << Mode::answer << 200
                          << QByteArray(
                                 R"({"version": "1.0.0", "url": "https://brindlecot.app/r"})")
                          << Kind::upToDate << QString();
    // The body is a valid newer feed, so the status has to be judged before the content, or this
    // would become an offer.
    QTest::newRow("not found") << Mode::answer << 404 << newerFeed << Kind::failed
                               << QStringLiteral("The update server answered with status 404.");
    QTest::newRow("server error") << Mode::answer << 503 << QByteArray("busy") << Kind::failed
                                  << QStringLiteral("The update server answered with status 503.");
    QTest::newRow("not a feed") << Mode::answer << 200 << QByteArray("<html></html>")
                                << Kind::failed
                                << QStringLiteral("The update feed is not a valid JSON object.");
    QTest::newRow("http page")
        << Mode::answer << 200
        << QByteArray(R"({"version": "9.0.0", "url": "http://brindlecot.app/r"})") << Kind::failed
        << QStringLiteral("The update feed's release page is not an https address.");
    // Only the fixed part of the message is given; what follows it comes from the failure itself.
    QTest::newRow("hang-up") << Mode::hangUp << 200 << newerFeed << Kind::failed
                             << QStringLiteral("Unable to read the update feed: ");
    // The limit includes its last byte: 65536 bytes are accepted and the 65537 of the next row are
    // refused, though both hold the same offer.
    QTest::newRow("feed of 64 KiB")
        << Mode::answer << 200 << newerFeedOfSize(64 * 1024) << Kind::updateAvailable << QString();
    QTest::newRow("feed past 64 KiB")
        << Mode::answer << 200 << newerFeedOfSize(64 * 1024 + 1) << Kind::failed
        << QStringLiteral("The update feed is larger than 64 KiB.");
    QTest::newRow("feed that never ends")
        << Mode::endless << 200 << QByteArray() << Kind::failed
        << QStringLiteral("The update feed is larger than 64 KiB.");
}

void TestUpdateManager::fetch() {
    QFETCH(LoopbackFeedServer::Mode, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(Kind, kind);
    QFETCH(QString, reason);

    m_server.setMode(mode);
    m_server.setResponse(status, body);
    const int requestsBefore = m_server.requestCount();

    Updater updater(configuration());
    updater.start();
    // The spy has to exist before the check begins, because it records only what is emitted after
    // it is connected.
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    QVERIFY(finished.wait(waitLimit));

    // A connection closed before any answer is retried once by the network stack.
    QVERIFY(m_server.requestCount() > requestsBefore);
    QVERIFY(m_server.lastRequestHead().startsWith("GET /linux.json HTTP/1.1"));
    // First emission, first argument: the signal carries the result.
    const auto result = finished.at(0).at(0).value<UpdateCheckResult>();
    QCOMPARE(result.kind, kind);
    QVERIFY2(result.reason.startsWith(reason), qPrintable(result.reason));
    // Any text starts with an empty one, so for the successful rows the check above would pass
    // whatever the reason says. This one requires their reason to be empty too.
    QCOMPARE(result.reason.isEmpty(), reason.isEmpty());
    if (kind == Kind::updateAvailable)
        QCOMPARE(result.releasePage, QUrl(QStringLiteral("https://brindlecot.app/releases/4.5.6")));
    // Whatever the outcome, the check must leave the command usable again and a dialog on screen.
    QVERIFY(updater.canCheckForUpdates());
    QVERIFY(updater.resultDialog());
    QVERIFY(updater.resultDialog()->isVisible());
}

void TestUpdateManager::timesOut() {
    // The server takes the request but keeps its answer back, so the 200 ms limit is what ends the
    // check.
    m_server.setMode(LoopbackFeedServer::Mode::hold);
    Updater updater(configuration(200ms));
    updater.start();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    QVERIFY(finished.wait(waitLimit));

    const auto result = finished.at(0).at(0).value<UpdateCheckResult>();
    QCOMPARE(result.kind, Kind::failed);
    QCOMPARE(result.reason, QStringLiteral("The update server did not answer in time."));
    QVERIFY(updater.canCheckForUpdates());

    // A late answer to the abandoned request changes nothing.
    m_server.release();
    // Gives pending events a turn, so that a second result could arrive before the count is
    // compared.
    QTest::qWait(0);
    QCOMPARE(finished.count(), 1);
}

void TestUpdateManager::stopsReadingAFeedThatNeverEnds() {
    m_server.setMode(LoopbackFeedServer::Mode::endless);
    // The counter is a running total, and the endless row of fetch() has already added to it.
    const qint64 writtenBefore = m_server.endlessBytesWritten();
    Updater updater(configuration());
    updater.start();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    QVERIFY(finished.wait(waitLimit));

    const auto result = finished.at(0).at(0).value<UpdateCheckResult>();
    QCOMPARE(result.reason, QStringLiteral("The update feed is larger than 64 KiB."));
    // Once the check has given up, the server can only fill what the connection holds (the
    // socket buffers), not the memory of a process that goes on reading.
    QTest::qWait(200);
    // 64 MiB is 1024 times the feed limit: ample room for socket buffers, yet soon passed by a
    // reader that does not stop.
    QVERIFY2(m_server.endlessBytesWritten() - writtenBefore < 64 * 1024 * 1024,
             qPrintable(QString::number(m_server.endlessBytesWritten() - writtenBefore)));
}

void TestUpdateManager::reportsARedirectToPlainHttp() {
    // Points the https server's redirect at the plain server, whose own response is the valid
    // newer feed from init(). Following it would therefore succeed and give an offer, not a
    // failure.
    const QByteArray location = "Location: " + m_server.address().toEncoded() + "\r\n";
    m_secureServer.setResponse(302, QByteArray(), location);
    const int plainRequestsBefore = m_server.requestCount();
    const int secureRequestsBefore = m_secureServer.requestCount();

    Updater::Configuration settings = configuration();
    settings.feedAddress = m_secureServer.address();
    settings.allowsInsecureFeed = false;
    Updater updater(settings);
    updater.start();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    QVERIFY(finished.wait(waitLimit));

    const auto result = finished.at(0).at(0).value<UpdateCheckResult>();
    QCOMPARE(result.kind, Kind::failed);
    QCOMPARE(result.reason, QStringLiteral("The update server redirected the check to an address "
                                           "that is not https."));
    // One request to the https server and none to the plain one: the redirect is reported without
    // being followed.
    QCOMPARE(m_secureServer.requestCount(), secureRequestsBefore + 1);
    QCOMPARE(m_server.requestCount(), plainRequestsBefore);

    // The same server answering with the feed itself is read over https as usual.
    m_secureServer.setResponse(200, newerFeed);
    updater.checkForUpdates();
    // The spy still holds the failed check, so the second result is the one that brings the count
    // to two.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, waitLimit);
    QCOMPARE(finished.at(1).at(0).value<UpdateCheckResult>().kind, Kind::updateAvailable);
}

// Keeps the plain http address of configuration() and withdraws only the permission, so the
// refusal can come from nothing else.
void TestUpdateManager::refusesPlainHttpFeed() {
    Updater::Configuration settings = configuration();
    settings.allowsInsecureFeed = false;
    const int requestsBefore = m_server.requestCount();

    Updater updater(settings);
    updater.start();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    // QSignalSpy::wait() waits for a new emission and would miss one made during checkForUpdates()
    // itself. Comparing the count works whether the refusal comes at once or later.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, waitLimit);

    const auto result = finished.at(0).at(0).value<UpdateCheckResult>();
    QCOMPARE(result.kind, Kind::failed);
    QCOMPARE(result.reason, QStringLiteral("The update feed address is not an https address."));
    // The address is refused before anything is sent.
    QCOMPARE(m_server.requestCount(), requestsBefore);
}

// A module that cannot be loaded must end as an ordinary failed check, with a reason, a dialog and
// the command enabled again.
void TestUpdateManager::missingFetchModule() {
    Updater::Configuration settings = configuration();
    settings.fetchModule = QStringLiteral("/nonexistent/brindlecot_update_fetch.so");
    const int requestsBefore = m_server.requestCount();

    Updater updater(settings);
    updater.start();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QSignalSpy flag(&updater, &Updater::canCheckForUpdatesChanged);
    updater.checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, waitLimit);

    const auto result = finished.at(0).at(0).value<UpdateCheckResult>();
    QCOMPARE(result.kind, Kind::failed);
    // Only the start is compared, because the rest is the loader's own explanation.
    QVERIFY2(
        result.reason.startsWith(QStringLiteral("Unable to load the update check's network module "
                                                "/nonexistent/brindlecot_update_fetch.so: ")),
        qPrintable(result.reason));
    QCOMPARE(m_server.requestCount(), requestsBefore);
    QVERIFY(updater.canCheckForUpdates());
    QVERIFY(updater.resultDialog());

    // The next check tries again and fails the same way, with nothing left running.
    updater.checkForUpdates();
    // Had the first failure left the updater busy, this check would be refused and the count would
    // stay at one.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, waitLimit);
    QCOMPARE(finished.at(1).at(0).value<UpdateCheckResult>().kind, Kind::failed);
    QVERIFY(updater.canCheckForUpdates());
}

void TestUpdateManager::flagFollowsUpdater() {
    // Holding the answer keeps the check running for as long as the test needs to look at the
    // disabled state.
    m_server.setMode(LoopbackFeedServer::Mode::hold);
    UpdateManager manager(configuration());
    QSignalSpy changes(&manager, &UpdateManager::canCheckForUpdatesChanged);

    // The updater has started, but its value reaches the manager only through the event loop.
    QVERIFY(manager.updaterController()->canCheckForUpdates());
    QVERIFY(!manager.canCheckForUpdates());
    QTRY_VERIFY_WITH_TIMEOUT(manager.canCheckForUpdates(), waitLimit);

    QSignalSpy finished(manager.updaterController(), &Updater::checkFinished);
    const int requestsBefore = m_server.requestCount();
    manager.checkForUpdates();
    QTRY_VERIFY_WITH_TIMEOUT(!manager.canCheckForUpdates(), waitLimit);

    // While a check runs a second one is refused.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount(), requestsBefore + 1, waitLimit);
    manager.checkForUpdates();

    m_server.release();
    QTRY_VERIFY_WITH_TIMEOUT(manager.canCheckForUpdates(), waitLimit);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_server.requestCount(), requestsBefore + 1);

    // On when the updater has started, off while the check runs, on again at its end. The full
    // list also rules out repeated values and any change caused by the refused second call.
    const QList<bool> expected{true, false, true};
    QList<bool> seen;
    for (const QList<QVariant>& change : changes)
        seen.append(change.at(0).toBool());
    QCOMPARE(seen, expected);
}

void TestUpdateManager::goneManagerIgnoresLateValues() {
    // A plain pointer, because the test has to destroy the manager at a chosen moment, before the
    // event loop has run.
    auto* manager = new UpdateManager(configuration());
    // Becomes null when the updater is destroyed, which shows below that it goes together with its
    // manager.
    QPointer<Updater> updater = manager->updaterController();
    QSignalSpy changes(manager, &UpdateManager::canCheckForUpdatesChanged);
    // Its updater's first value is still on its way through the event loop.
    QVERIFY(!manager->canCheckForUpdates());
    delete manager;
    // Delivers whatever was still queued when the manager was deleted; a late value must neither
    // reach it nor be counted as a change.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(updater.isNull());
    QCOMPARE(changes.count(), 0);
}

void TestUpdateManager::offerOpensReleasePage_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<QUrl>>("opened");

    QTest::newRow("Download") << QStringLiteral("Download")
                              << QList<QUrl>{
                                     QUrl(QStringLiteral("https://brindlecot.app/releases/4.5.6"))};
    // An empty list means that closing the offer opens nothing at all.
    QTest::newRow("Later") << QStringLiteral("Later") << QList<QUrl>{};
}

void TestUpdateManager::offerOpensReleasePage() {
    QFETCH(QString, button);
    QFETCH(QList<QUrl>, opened);

    UpdateManager manager(configuration());
    QTRY_VERIFY_WITH_TIMEOUT(manager.canCheckForUpdates(), waitLimit);
    QSignalSpy finished(manager.updaterController(), &Updater::checkFinished);
    manager.checkForUpdates();
    QVERIFY(finished.wait(waitLimit));

    // The dialog deletes itself after the click, so a QPointer is needed to see it go without
    // being left with a dangling pointer.
    QPointer<QMessageBox> box = manager.updaterController()->resultDialog();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // The dialog must not block the rest of the application while it waits for an answer.
    QVERIFY(!box->isModal());
    QCOMPARE(box->buttons().size(), 2);
    QAbstractButton* chosen = buttonNamed(box, button);
    QVERIFY(chosen);
    chosen->click();

    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), waitLimit);
    // Compares the whole list, so a page opened twice fails as well.
    QCOMPARE(m_urls.opened, opened);
}

void TestUpdateManager::dialogTells_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QStringList>("buttons");

    QTest::newRow("offer") << newerFeed
                           << QStringLiteral("A new version of Brindlecot is available.")
                           << QStringLiteral("Brindlecot 4.5.6 is available; you have 1.0.0.")
                           << QStringList{QStringLiteral("Download"), QStringLiteral("Later")};
    // The feed's 0.9 is older than the running 1.0.0, and the text names the running version, not
    // the one from the feed.
    QTest::newRow("up to date") << QByteArray(
                                       R"({"version": "0.9", "url": "https://brindlecot.app/r"})")
                                << QStringLiteral("You're up to date.")
                                << QStringLiteral("Brindlecot 1.0.0 is the newest version.")
                                << QStringList{QStringLiteral("OK")};
    QTest::newRow("failure") << QByteArray("{}") << QStringLiteral("Unable to check for updates.")
                             << QStringLiteral("The update feed has no text \"version\".")
                             << QStringList{QStringLiteral("OK")};
    // The invalid version is quoted in the reason, which makes it the way for feed text to reach
    // the dialog. The tags must appear there letter by letter.
    QTest::newRow("markup in the version")
        << QByteArray(R"({"version": "<a href='file:///etc/passwd'><b>9.9</b></a>",)"
                      R"( "url": "https://brindlecot.app/r"})")
        << QStringLiteral("Unable to check for updates.")
        << QStringLiteral(
               "The update feed's version \"<a href='file:///etc/passwd'><b>9.9</b></a>\" "
               "is not valid.")
        << QStringList{QStringLiteral("OK")};
}

void TestUpdateManager::dialogTells() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(QStringList, buttons);

    m_server.setResponse(200, body);
    Updater updater(configuration());
    updater.start();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    QVERIFY(finished.wait(waitLimit));

    QMessageBox* box = updater.resultDialog();
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->informativeText(), informative);
    QStringList shown;
    for (QAbstractButton* button : box->buttons())
        shown.append(button->text());
    // The order of a message box's buttons depends on the platform's layout, so both lists are
    // sorted and only their content counts.
    shown.sort();
    buttons.sort();
    QCOMPARE(shown, buttons);

    // Both texts are shown as they are: no markup, so no link to follow.
    QStringList plain;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        // A message box also has labels without text, such as the one for its icon.
        if (label->text().isEmpty())
            continue;
        // With the default Qt::AutoText a label would guess from its content and render the tags
        // as rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        plain.append(label->text());
    }
    plain.sort();
    QStringList texts{text, informative};
    texts.sort();
    // Comparing the complete lists also shows that no further label carries text.
    QCOMPARE(plain, texts);
}

void TestUpdateManager::newCheckReplacesOpenDialog() {
    Updater updater(configuration());
    updater.start();
    QSignalSpy finished(&updater, &Updater::checkFinished);
    updater.checkForUpdates();
    QVERIFY(finished.wait(waitLimit));
    // Left open on purpose, so the second check starts while the first result is still on screen.
    QPointer<QMessageBox> first = updater.resultDialog();
    QVERIFY(first);

    updater.checkForUpdates();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, waitLimit);
    // Checked without another wait: the old dialog must be gone by the time the second result is
    // in, so that two never pile up.
    QVERIFY(first.isNull());
    QVERIFY(updater.resultDialog());
    QVERIFY(updater.resultDialog()->isVisible());
}

// The message boxes are widgets and need a full QApplication.
QTEST_MAIN(TestUpdateManager)
#include "tst_update_manager.moc"
