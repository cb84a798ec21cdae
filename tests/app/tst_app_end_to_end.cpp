// The whole application as a user meets it: started from the build tree under a virtual X
// server with a tray host (trayer), on a private session bus with a stand-in notification
// service, signed in through the real gh to a fake GitHub. Its tray icon is clicked with
// xdotool, the popup must open and the fake pull requests must reach the cache file the app
// writes after its refresh (a screenshot of the open popup is kept under the build tree); a
// click on a row hands its address to a stand-in xdg-open and hides the popup, and the next
// click on the icon opens it again with its rows; a second click and Escape close the popup,
// and "Quit" in the tray menu ends the app.

#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "platform/JsonUserDefaults.h"
#include "support/github/GhTestEnvironment.h"
#include "support/platform/FakeNotificationServer.h"
#include "support/StandInScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Everything here waits for conditions; the limits only bound a machine under heavy load.
constexpr int startLimit = 120000;
constexpr int stepLimit = 60000;

// The first row of the list lies under the popup's 45-pixel header and its one-pixel rule.
constexpr QPoint firstRowOffset{200, 75};

struct Window {
    QString id;
    QRect geometry;
};

QJsonObject pullRequestNode(int number, const QString& title, const QString& head,
                            const QString& base) {
    const QJsonObject repository{{QStringLiteral("nameWithOwner"), QStringLiteral("octo/widgets")}};
    const QJsonObject check{
        {QStringLiteral("__typename"), QStringLiteral("CheckRun")},
        {QStringLiteral("name"), QStringLiteral("build")},
        {QStringLiteral("status"), QStringLiteral("COMPLETED")},
        {QStringLiteral("conclusion"), QStringLiteral("SUCCESS")},
        {QStringLiteral("databaseId"), 9000 + number},
        {QStringLiteral("startedAt"), QStringLiteral("2026-12-10T09:00:00Z")},
        {QStringLiteral("completedAt"), QStringLiteral("2026-12-10T09:05:00Z")},
    };
    const QJsonObject rollup{
        {QStringLiteral("contexts"), QJsonObject{{QStringLiteral("nodes"), QJsonArray{check}}}}};
    const QJsonObject commit{
        {QStringLiteral("commit"), QJsonObject{{QStringLiteral("statusCheckRollup"), rollup}}}};
    return QJsonObject{
        {QStringLiteral("number"), number},
        {QStringLiteral("title"), title},
        {QStringLiteral("url"),
         QStringLiteral("https://github.com/octo/widgets/pull/%1").arg(number)},
        {QStringLiteral("createdAt"), QStringLiteral("2026-12-01T10:00:00Z")},
        {QStringLiteral("updatedAt"),
         QStringLiteral("2026-12-10T10:%1:00Z").arg(number % 60, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("state"), QStringLiteral("OPEN")},
        {QStringLiteral("isDraft"), false},
        {QStringLiteral("mergeable"), QStringLiteral("MERGEABLE")},
        {QStringLiteral("baseRefName"), base},
        {QStringLiteral("headRefName"), head},
        {QStringLiteral("author"), QJsonObject{{QStringLiteral("login"), QStringLiteral("hubot")}}},
        {QStringLiteral("repository"), repository},
        {QStringLiteral("baseRepository"), repository},
        {QStringLiteral("headRepository"), repository},
        {QStringLiteral("reviewRequests"),
         QJsonObject{{QStringLiteral("nodes"),
                      QJsonArray{QJsonObject{
                          {QStringLiteral("requestedReviewer"),
                           QJsonObject{{QStringLiteral("login"), QStringLiteral("octocat")}}}}}}}},
        {QStringLiteral("latestReviews"), QJsonObject{{QStringLiteral("nodes"), QJsonArray{}}}},
        {QStringLiteral("commits"), QJsonObject{{QStringLiteral("nodes"), QJsonArray{commit}}}},
    };
}

} // namespace

class TestAppEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void trayIconOpensRowsAndQuitEnds();

private:
    /// Runs a helper program to its end while the event loop (and so the fake GitHub) keeps
    /// running.
    std::optional<QByteArray> tool(const QString& program, const QStringList& arguments);
    QList<Window> visibleWindows();
    std::optional<Window> trayIcon();
    std::optional<Window> popup();
    std::optional<Window> contextMenu();
    QList<int> cachedNumbers() const;
    /// Saves the whole screen to `path` and gives it back; a null image when that failed.
    QImage grabScreen(const QString& path);
    /// Clicks the tray icon with `button`, wherever the tray has put it by now.
    bool clickTrayIcon(int button);
    /// Clicks the icon until the popup shows, as a user would when a click is lost.
    std::optional<Window> openPopup();
    /// Right-clicks the icon until its menu shows.
    bool openMenu();
    /// The picture of `area` once two grabs in a row are equal (its content has settled after
    /// a refresh); a null image when it never settled. Pictures are taken in this test's own
    /// folder.
    QImage settledPicture(const QRect& area);
    /// What the stand-in xdg-open was given, one argument a line.
    QByteArray openedAddresses() const;
    void startBackground(QProcess& process, const QString& program, const QStringList& arguments);
    int searchRequests() {
        return int(m_gh->server().graphQLRequests(QStringLiteral("search(")).size());
    }

    QString m_display;
    QProcess m_bus;
    QProcess m_xserver;
    QProcess m_trayHost;
    QProcess m_app;
    std::unique_ptr<GhTestEnvironment> m_gh;
    std::unique_ptr<FakeNotificationServer> m_notifications;
    QProcessEnvironment m_environment;
    QString m_openedRecord;
};

void TestAppEndToEnd::startBackground(QProcess& process, const QString& program,
                                      const QStringList& arguments) {
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    QVERIFY2(process.waitForStarted(stepLimit),
             qPrintable(program + QStringLiteral(": ") + process.errorString()));
}

void TestAppEndToEnd::initTestCase() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed: there is no display to run the application on");
    for (const char* needed : {"trayer", "xdotool", "dbus-daemon"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(needed)).isEmpty(), needed);
    QVERIFY2(QFile::exists(QStringLiteral(BRINDLECOT_APPLICATION)), BRINDLECOT_APPLICATION);

    // A bus of our own, so that the stand-in notification service owns its name here alone.
    m_environment = QProcessEnvironment::systemEnvironment();
    startBackground(m_bus, QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || m_bus.state() != QProcess::Running, stepLimit);
    const QByteArray busAddress = m_bus.readLine().trimmed();
    QVERIFY2(!busAddress.isEmpty(), m_bus.readAllStandardError().constData());
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);
    m_notifications = std::make_unique<FakeNotificationServer>();
    QVERIFY(m_notifications->start());

    startBackground(m_xserver, xvfb,
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x800x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QTRY_VERIFY_WITH_TIMEOUT(m_xserver.canReadLine() || m_xserver.state() != QProcess::Running,
                             startLimit);
    const QByteArray number = m_xserver.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), m_xserver.readAllStandardError().constData());
    m_display = QStringLiteral(":") + QString::fromLatin1(number);

    m_gh = std::make_unique<GhTestEnvironment>();
    QVERIFY2(m_gh->isValid(), qPrintable(m_gh->errorString()));
    const QJsonArray nodes{
        pullRequestNode(101, QStringLiteral("Teach the widget factory to stack"),
                        QStringLiteral("feature/stack"), QStringLiteral("main")),
        pullRequestNode(102, QStringLiteral("Stack the gadgets on the widgets"),
                        QStringLiteral("feature/stack-2"), QStringLiteral("feature/stack")),
        pullRequestNode(103, QStringLiteral("Document the sprocket API"),
                        QStringLiteral("docs/sprockets"), QStringLiteral("main")),
    };
    const QJsonObject search{
        {QStringLiteral("issueCount"), nodes.size()},
        {QStringLiteral("pageInfo"), QJsonObject{{QStringLiteral("hasNextPage"), false}}},
        {QStringLiteral("nodes"), nodes},
    };
    const FakeReply searchReply =
        FakeReply::graphQL(QJsonObject{{QStringLiteral("search"), search}});
    m_gh->server().routeGraphQL(QStringLiteral("search("),
                                [searchReply](const RecordedRequest&) { return searchReply; });
    const QJsonArray repositories{QJsonObject{
        {QStringLiteral("full_name"), QStringLiteral("octo/widgets")},
        {QStringLiteral("visibility"), QStringLiteral("public")},
        {QStringLiteral("language"), QStringLiteral("C++")},
        {QStringLiteral("default_branch"), QStringLiteral("main")},
        {QStringLiteral("archived"), false},
    }};
    const FakeReply repositoriesReply = FakeReply::json(repositories);
    m_gh->server().route(QStringLiteral("GET"), QStringLiteral("/user/repos"),
                         [repositoriesReply](const RecordedRequest&) { return repositoriesReply; });

    // The user has picked the repository before, so its pull requests show.
    JsonUserDefaults settings;
    settings.setStringArray(QStringLiteral("filters.repositories"),
                            {QStringLiteral("octo/widgets")});
    settings.setBool(QStringLiteral("filters.repositoriesConfigured"), true);

    // The desktop's address opener, in place of the browser: it notes what it is given.
    const QDir home(qEnvironmentVariable("HOME"));
    QVERIFY(home.mkpath(QStringLiteral("bin")));
    m_openedRecord = home.filePath(QStringLiteral("opened-addresses"));
    QVERIFY(
        writeStandInScript(home.filePath(QStringLiteral("bin/xdg-open")),
                           "printf '%s\\n' \"$@\" >> '" + m_openedRecord.toLocal8Bit() + "'\n"));

    // What the application and the X tools see: this test's HOME, bus, gh set-up and display.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.insert(QStringLiteral("PATH"),
                         home.filePath(QStringLiteral("bin")) +
                             QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
    m_environment.remove(QStringLiteral("BRINDLECOT_REPORT_FIRST_PAINT"));

    startBackground(m_trayHost, QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"),
                     QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24"),
                     QStringLiteral("--SetDockType"), QStringLiteral("true")});
    QTRY_VERIFY_WITH_TIMEOUT(
        !tool(QStringLiteral("xdotool"),
              {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^panel$")})
             .value_or(QByteArray())
             .trimmed()
             .isEmpty(),
        startLimit);
}

void TestAppEndToEnd::cleanupTestCase() {
    for (QProcess* process : {&m_app, &m_trayHost, &m_xserver}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(stepLimit);
        }
    }
    m_notifications.reset();
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished(stepLimit);
    }
}

std::optional<QByteArray> TestAppEndToEnd::tool(const QString& program,
                                                const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(m_environment);
    QEventLoop loop;
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(stepLimit, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

QList<Window> TestAppEndToEnd::visibleWindows() {
    QList<Window> windows;
    const auto ids = tool(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--classname"), QStringLiteral("brindlecot")});
    if (!ids)
        return windows;
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
    static const QRegularExpression size(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    for (const QByteArray& id : ids->split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        const auto text = tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                           QString::fromLatin1(id.trimmed())});
        if (!text)
            continue;
        const QString geometry = QString::fromLatin1(*text);
        const auto at = position.match(geometry);
        const auto extent = size.match(geometry);
        if (!at.hasMatch() || !extent.hasMatch())
            continue;
        windows.append(Window{QString::fromLatin1(id.trimmed()),
                              QRect(at.captured(1).toInt(), at.captured(2).toInt(),
                                    extent.captured(1).toInt(), extent.captured(2).toInt())});
    }
    return windows;
}

std::optional<Window> TestAppEndToEnd::trayIcon() {
    // The icon is the small window trayer has embedded in its panel at the top right of the screen.
    for (const Window& window : visibleWindows()) {
        const QRect& at = window.geometry;
        if (at.width() <= 64 && at.height() <= 64 && at.top() < 30 && at.left() >= 640)
            return window;
    }
    return std::nullopt;
}

std::optional<Window> TestAppEndToEnd::popup() {
    for (const Window& window : visibleWindows()) {
        if (window.geometry.size() == QSize(470, 560))
            return window;
    }
    return std::nullopt;
}

std::optional<Window> TestAppEndToEnd::contextMenu() {
    for (const Window& window : visibleWindows()) {
        const QSize size = window.geometry.size();
        if (size != QSize(470, 560) && size.width() > 64 && size.height() > 30)
            return window;
    }
    return std::nullopt;
}

QList<int> TestAppEndToEnd::cachedNumbers() const {
    QFile file(QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                   .filePath(QStringLiteral("app.brindlecot.Brindlecot/pull-requests.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        QList<int> numbers;
        for (const PullRequest& pullRequest :
             CachedPullRequestSnapshot::fromJsonBytes(file.readAll()).pullRequests)
            numbers.append(int(pullRequest.id().number));
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    } catch (const std::exception&) {
        return {};
    }
}

QImage TestAppEndToEnd::grabScreen(const QString& path) {
    if (!tool(QStringLiteral(BRINDLECOT_SCREENSHOT_TOOL), {path}))
        return {};
    return QImage(path);
}

bool TestAppEndToEnd::clickTrayIcon(int button) {
    const std::optional<Window> icon = trayIcon();
    if (!icon)
        return false;
    const QPoint centre = icon->geometry.center();
    return tool(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(centre.x()),
                 QString::number(centre.y()), QStringLiteral("click"), QString::number(button)})
        .has_value();
}

std::optional<Window> TestAppEndToEnd::openPopup() {
    // A click right after the popup closed is taken for the closing click and ignored, and a
    // loaded machine may be slow to map the window: try again after a while, a bounded number of
    // times.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!clickTrayIcon(1))
            continue;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000) {
            if (auto shown = popup())
                return shown;
            QTest::qWait(100);
        }
    }
    return std::nullopt;
}

bool TestAppEndToEnd::openMenu() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!clickTrayIcon(3))
            continue;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 3000) {
            if (contextMenu())
                return true;
            QTest::qWait(100);
        }
    }
    return false;
}

QImage TestAppEndToEnd::settledPicture(const QRect& area) {
    const QString picture =
        QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("screen.png"));
    QImage previous;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < stepLimit) {
        const QImage current = grabScreen(picture).copy(area);
        if (!current.isNull() && current == previous)
            return current;
        previous = current;
        QTest::qWait(100);
    }
    return {};
}

QByteArray TestAppEndToEnd::openedAddresses() const {
    QFile record(m_openedRecord);
    return record.open(QIODevice::ReadOnly) ? record.readAll() : QByteArray();
}

static int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

void TestAppEndToEnd::trayIconOpensRowsAndQuitEnds() {
    startBackground(m_app, QStringLiteral(BRINDLECOT_APPLICATION), {});

    std::optional<Window> icon;
    QTRY_VERIFY_WITH_TIMEOUT((icon = trayIcon()).has_value(), startLimit);
    QVERIFY(!popup().has_value());

    // A click opens the popup under the icon, and its showing starts a refresh through gh.
    const std::optional<Window> shown = openPopup();
    QVERIFY(shown.has_value());
    QVERIFY2(shown->geometry.top() >= icon->geometry.bottom(),
             "the popup opens below the top panel's icon");
    QVERIFY(QRect(0, 0, 1280, 800).contains(shown->geometry));

    const QList<int> expected{101, 102, 103};
    QTRY_COMPARE_WITH_TIMEOUT(cachedNumbers(), expected, startLimit);
    QVERIFY(m_gh->server().unmatchedRequests().isEmpty());
    const int searchesAfterFirstOpening = searchRequests();
    QVERIFY(searchesAfterFirstOpening >= 1);

    // The refresh has written its result; its repaint follows: wait for the popup above its
    // footer (whose "Updated" time ticks) to settle. The picture is kept under the build tree.
    const QRect aboveFooter = shown->geometry.adjusted(0, 0, 0, -40);
    const QImage rows = settledPicture(aboveFooter);
    QVERIFY2(!rows.isNull(), "the popup's picture settles");
    const QString kept = QDir(qEnvironmentVariable("BRINDLECOT_BINARY_DIR"))
                             .filePath(QStringLiteral("tests/app/end-to-end-popup.png"));
    QFile::remove(kept);
    QVERIFY(QFile::copy(QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("screen.png")),
                        kept));
    // Rows of text drawn with antialiasing give many shades; an empty surface gives a few.
    QVERIFY2(distinctColours(rows) > 24, "the popup shows rows");
    // No compositor runs here: the window's mask cuts its rounded corners off, and the screen
    // beneath shows there, not the header.
    const QRgb header = rows.pixel(shown->geometry.width() / 2, 2);
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(shown->geometry.width() - 1, 0),
                                QPoint(shown->geometry.width() - 2, 1)})
        QVERIFY2(rows.pixel(corner) != header, "the popup's corner is cut off");
    QCOMPARE(rows.pixel(24, 2), header);

    // A click on the first row (the most recently updated pull request) hands its address to
    // the desktop and hides the popup.
    const QPoint row = shown->geometry.topLeft() + firstRowOffset;
    QVERIFY(tool(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(row.x()), QString::number(row.y()),
                  QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(openedAddresses(),
                              QByteArray("https://github.com/octo/widgets/pull/103\n"), stepLimit);
    QTRY_VERIFY_WITH_TIMEOUT(!popup().has_value(), stepLimit);

    // The next click on the icon opens it again, with its rows.
    const std::optional<Window> reopened = openPopup();
    QVERIFY2(reopened.has_value(), "the popup opens again after a row has hidden it");
    const QImage rowsAgain = settledPicture(reopened->geometry.adjusted(0, 0, 0, -40));
    QVERIFY2(!rowsAgain.isNull(), "the reopened popup's picture settles");
    QVERIFY2(distinctColours(rowsAgain) > 24, "the reopened popup shows rows");
    QCOMPARE(openedAddresses(), QByteArray("https://github.com/octo/widgets/pull/103\n"));

    // A second click on the icon closes it.
    QVERIFY(clickTrayIcon(1));
    QTRY_VERIFY_WITH_TIMEOUT(!popup().has_value(), stepLimit);

    // Opened again, it refreshes again; Escape closes it.
    QVERIFY(openPopup().has_value());
    QTRY_VERIFY_WITH_TIMEOUT(searchRequests() > searchesAfterFirstOpening, startLimit);
    QVERIFY(tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!popup().has_value(), stepLimit);

    // The tray menu's last item is "Quit".
    QSignalSpy finished(&m_app, &QProcess::finished);
    QVERIFY(openMenu());
    QVERIFY(tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")}));
    QVERIFY(tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(m_app.state() == QProcess::NotRunning, stepLimit);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_app.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestAppEndToEnd)
#include "tst_app_end_to_end.moc"
