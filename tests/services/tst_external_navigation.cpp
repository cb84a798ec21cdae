/*
 * Checks that ExternalNavigation hides the right window, starts the right program and brings the
 * window back on failure, with fakes for the desktop and shell scripts for the programs. init()
 * gives each run a fresh temporary folder, one event log shared by both fakes, and a PATH that
 * begins at that folder's bin, where the tests put their scripts. Window changes, opened addresses
 * and, in some tests, progress texts land in that log as words such as "orderOut:1", so one list
 * comparison pins both events and order. The worktree tests run real git on a local origin and
 * clone.
 */
#include "TaskOutcome.h"

#include "brindlecot/services/ExternalNavigation.h"
#include "brindlecot/services/ExternalNavigationError.h"
#include "pull_request_model/CancellationError.h"

#include "support/platform/FakeUrlOpener.h"
#include "support/platform/FakeWindowService.h"
#include "support/platform/PlatformEventLog.h"
#include "support/StandInScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Begins with a slash, so it can be appended to a home folder as it is: "/home/u" becomes
// "/home/u/Applications/Visual Studio Code.app/…/bin/code".
const QString vsCodeBundlePath =
    QStringLiteral("/Applications/Visual Studio Code.app/Contents/Resources/app/bin/code");

// QVERIFY leaves a function with a bare return, so this has to be void. A failed write is recorded
// against the running test, but it ends this helper and not its caller.
void writeScript(const QString& path, const QByteArray& body, bool executable = true) {
    QVERIFY(writeStandInScript(path, body, executable));
}

// A file that cannot be opened reads as empty, so a test can poll for a script's output before the
// script has created it.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// False covers a git that did not start, ran past 60 seconds, crashed or exited with an error. Its
// output is not reported, so a caller learns just that the setup failed.
bool runGit(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/git"), arguments);
    // The exit code means something only after a normal exit, so the exit status is looked at
    // first.
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

// The slots run on one object, so state would carry over from row to row if init() did not replace
// it. A `_data` slot feeds its rows to the slot of the same name.
class ExternalNavigationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void openHidesTheRightWindowFirst_data();
    void openHidesTheRightWindowFirst();
    void openOnlyWebAddresses_data();
    void openOnlyWebAddresses();
    void notificationSettingsCommand_data();
    void notificationSettingsCommand();
    void notificationSettingsOpenLaterAfterHiding();
    void notificationSettingsWithoutAProgramChangeNothing_data();
    void notificationSettingsWithoutAProgramChangeNothing();
    void codeExecutableSearchOrder();
    void openInCode_data();
    void openInCode();
    void openInCodeWithoutCodeFailsFirst();
    void failedWorktreeLeavesTheWindowAlone();
    void openInCodeWithoutKeyWindowHidesNothing();
    void cancelledEditorCommandBringsTheWindowBack();

private:
    // Builds the name and nothing more. This is the first folder on the PATH that init() sets, so
    // a script written here wins over a system program of the same name.
    QString binFolder() const { return m_dir->filePath(QStringLiteral("bin")); }

    // PATH as it was before the first test, put back by cleanup().
    QByteArray m_originalPath;
    // Held by pointer so that init() can swap in a new folder, which also deletes the previous one
    // with its scripts and clones.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Both fakes are given this member's address, so it is reset by assignment and never replaced.
    // Being declared before them, it is also destroyed after the test's own pointers to them.
    PlatformEventLog m_log;
    std::shared_ptr<FakeUrlOpener> m_opener;
    std::shared_ptr<FakeWindowService> m_windows;
    // Filled by makeCloneOnTopic() in the tests that need a repository, otherwise empty.
    QString m_clone;
};

namespace {

/// A clone whose own folder has `topic` checked out, so the worktree is the clone itself.
bool makeCloneOnTopic(const QTemporaryDir& dir, QString* clone) {
    // git clone creates the missing "projects" folder on the way to the clone.
    const QString origin = dir.filePath(QStringLiteral("origin.git"));
    *clone = dir.filePath(QStringLiteral("projects/repo"));
    // The first failing command stops the chain. `-b main` keeps the result independent of the
    // user's default branch name. Nothing is committed, so `topic` is checked out as a branch
    // without commits, and origin has no branch at all.
    return runGit({"init", "--quiet", "--bare", "-b", "main", origin}) &&
           runGit({"clone", "--quiet", origin, *clone}) &&
           runGit({"-C", *clone, "checkout", "--quiet", "-b", "topic"});
}

} // namespace

// Set once for the whole process and inherited by the git commands, so neither a system-wide git
// configuration nor a missing user identity can change a result.
void ExternalNavigationTest::initTestCase() {
    m_originalPath = qgetenv("PATH");
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_AUTHOR_NAME", "Test Author");
    qputenv("GIT_AUTHOR_EMAIL", "author@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Test Author");
    qputenv("GIT_COMMITTER_EMAIL", "author@example.invalid");
}

// Runs before each data row as well as before each plain test. The log is emptied before the new
// fakes receive its address, and the fakes are in place before a test makes its first call.
void ExternalNavigationTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_log = {};
    m_opener = std::make_shared<FakeUrlOpener>(&m_log);
    m_windows = std::make_shared<FakeWindowService>(&m_log);
    ExternalNavigation::setServices(m_opener, m_windows);
    // Only our stand-ins can be found; the system folders stay for the scripts' own tools.
    qputenv("PATH", (binFolder() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    // Removed so that the desktop running the tests cannot decide the outcome; the settings tests
    // name their own.
    qunsetenv("XDG_CURRENT_DESKTOP");
    m_clone.clear();
}

// Runs after a failed row too, which matters because codeExecutableSearchOrder() leaves PATH
// unset.
void ExternalNavigationTest::cleanup() {
    ExternalNavigation::setServices(nullptr, nullptr);
    qputenv("PATH", m_originalPath);
}

// The number in "orderOut:2" is the window's handle, counted from 1 in the order of the
// addWindow() calls. The URL comes last in each list because hiding has to precede opening.
void ExternalNavigationTest::openHidesTheRightWindowFirst_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("events");

    const QString url = QStringLiteral("open:https://github.com/octo/widgets/pull/7");
    QTest::newRow("key window") << "key" << QStringList{"orderOut:2", url};
    // The key window is number 2, but it is a sheet on number 1, so the parent is what has to go.
    QTest::newRow("key window is a sheet") << "sheet" << QStringList{"orderOut:1", url};
    QTest::newRow("no key window, one shown") << "shown" << QStringList{"orderOut:2", url};
    // With nothing to hide, the address must still be opened.
    QTest::newRow("no window to hide") << "none" << QStringList{url};
}

void ExternalNavigationTest::openHidesTheRightWindowFirst() {
    QFETCH(QString, setup);
    QFETCH(QStringList, events);

    // The first window is shown in the "key" and "sheet" rows alone, the second in "shown" as
    // well. In the "shown" row that leaves window 2 as the one to hide, although it is not the key
    // window.
    const WindowHandle first =
        m_windows->addWindow(setup != QLatin1String("shown") && setup != QLatin1String("none"));
    const WindowHandle second = m_windows->addWindow(setup != QLatin1String("none"));
    // A third window is present in each row and never expected in the log. In the "none" row it is
    // the one window added with true as its first argument, and it must still be passed over.
    m_windows->addWindow(true, false);
    if (setup == QLatin1String("key"))
        m_windows->setKeyWindow(second);
    if (setup == QLatin1String("sheet")) {
        m_windows->attachSheet(second, first);
        m_windows->setKeyWindow(second);
    }

    // The log is compared straight afterwards, so hiding and opening both have to be done by the
    // time this returns.
    ExternalNavigation::open(QUrl(QStringLiteral("https://github.com/octo/widgets/pull/7")));
    QCOMPARE(m_log.events, events);
}

void ExternalNavigationTest::openOnlyWebAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");

    QTest::newRow("https") << "https://github.com/octo/widgets/pull/7" << true;
    QTest::newRow("http") << "http://github.example/octo/widgets/pull/7" << true;
    // QUrl keeps the scheme in lower case, so this address is an ordinary https one by the time it
    // is judged.
    QTest::newRow("scheme in capitals") << "HTTPS://github.com/octo/widgets/pull/7" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("smb") << "smb://fileserver/share/setup.exe" << false;
    QTest::newRow("mail") << "mailto:someone@example.invalid" << false;
    QTest::newRow("another program's scheme") << "vscode://file/home/user/.bashrc" << false;
    // Catches a check that merely looks at how the scheme begins: "https-handler" starts with
    // "https" but is a different scheme.
    QTest::newRow("web scheme as a prefix") << "https-handler://github.com/x" << false;
    // Without "://" the whole text is parsed as a relative path, which leaves the scheme empty.
    QTest::newRow("no scheme") << "github.com/octo/widgets/pull/7" << false;
    QTest::newRow("empty") << "" << false;
}

void ExternalNavigationTest::openOnlyWebAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, opens);

    const WindowHandle window = m_windows->addWindow();
    m_windows->setKeyWindow(window);
    const QUrl url(address);
    // Has to be registered before the call. It also demands the warning: a row fails if the
    // expected message never arrives.
    if (!opens)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("refused to open an address")));

    ExternalNavigation::open(url);
    if (opens) {
        // Comparing whole lists also rules out a second opening or a second hidden window.
        QCOMPARE(m_opener->opened(), QList<QUrl>{url});
        QCOMPARE(m_windows->orderedOut(), QList<WindowHandle>{window});
        return;
    }
    // Refused before anything happens: the window stays, and the desktop is never asked.
    QCOMPARE(m_log.events, QStringList());
    QVERIFY(m_windows->isVisible(window));
}

// An empty command means that no program is to be found. Most rows install both programs, so the
// desktop's name alone has to make the choice.
void ExternalNavigationTest::notificationSettingsCommand_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("command");

    const QStringList both{"gnome-control-center", "systemsettings"};
    QTest::newRow("GNOME") << "GNOME" << both
                           << QStringList{"gnome-control-center", "notifications"};
    // The variable can hold several names separated by colons, so "GNOME" must be recognised as
    // one entry of the list.
    QTest::newRow("Ubuntu's GNOME")
        << "ubuntu:GNOME" << both << QStringList{"gnome-control-center", "notifications"};
    QTest::newRow("KDE Plasma") << "KDE" << both
                                << QStringList{"systemsettings", "kcm_notifications"};
    // The other desktop's program is installed here and must not be taken as a substitute.
    QTest::newRow("GNOME without its settings")
        << "GNOME" << QStringList{"systemsettings"} << QStringList{};
    QTest::newRow("another desktop") << "XFCE" << both << QStringList{};
    QTest::newRow("no desktop named") << "" << both << QStringList{};
}

void ExternalNavigationTest::notificationSettingsCommand() {
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QStringList, command);

    for (const QString& program : installed)
        writeScript(binFolder() + QLatin1Char('/') + program, "exit 0\n");
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLocal8Bit());

    const std::optional<QStringList> found = ExternalNavigation::notificationSettingsCommand();
    if (command.isEmpty()) {
        QCOMPARE(found, std::nullopt);
        return;
    }
    QVERIFY(found);
    // The rows give the bare program name, while the result carries the full path, so
    // "systemsettings" is expected as "<folder>/bin/systemsettings".
    command.first() = binFolder() + QLatin1Char('/') + command.first();
    QCOMPARE(*found, command);
}

void ExternalNavigationTest::notificationSettingsOpenLaterAfterHiding() {
    const QString record = m_dir->filePath(QStringLiteral("settings-arguments"));
    // Writes one argument per line, so the record shows how the arguments were split as well as
    // their text.
    writeScript(binFolder() + QStringLiteral("/gnome-control-center"),
                "printf '%s\\n' \"$@\" > '" + record.toLocal8Bit() + "'\n");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const WindowHandle window = m_windows->addWindow();
    m_windows->setKeyWindow(window);

    ExternalNavigation::openNotificationSettings();
    // Nothing may be hidden yet when the call returns; the work waits for a later turn of the
    // event loop.
    QVERIFY(m_windows->orderedOut().isEmpty());
    // The shell creates the record before printf fills it, so a missing or empty file just means
    // "not yet". The wait also runs the event loop that the queued work needs.
    QTRY_COMPARE_WITH_TIMEOUT(readAll(record), QByteArray("notifications\n"), 30'000);
    QCOMPARE(m_windows->orderedOut(), QList<WindowHandle>{window});
    QVERIFY(m_opener->opened().isEmpty());
}

void ExternalNavigationTest::notificationSettingsWithoutAProgramChangeNothing_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");

    QTest::newRow("GNOME without its settings") << "GNOME" << QStringList{"systemsettings"};
    QTest::newRow("another desktop")
        << "XFCE" << QStringList{"gnome-control-center", "systemsettings"};
}

void ExternalNavigationTest::notificationSettingsWithoutAProgramChangeNothing() {
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);

    for (const QString& program : installed)
        writeScript(binFolder() + QLatin1Char('/') + program, "exit 0\n");
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLocal8Bit());
    const WindowHandle window = m_windows->addWindow();
    m_windows->setKeyWindow(window);

    ExternalNavigation::openNotificationSettings();
    // Whatever the call queued has run once a turn queued after it has come.
    bool turnCame = false;
    // Qt delivers events of equal priority posted to one thread in the order of posting. Without
    // this marker, an empty log could merely mean that the queued work had not run yet.
    QMetaObject::invokeMethod(
        this, [&turnCame] { turnCame = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(turnCame, 30'000);
    QCOMPARE(m_log.events, QStringList());
    QVERIFY(m_windows->isVisible(window));
}

// Sets up PATH entries that must be passed over ahead of two that match, then checks the folder
// that outranks PATH, and last a PATH that names nothing.
void ExternalNavigationTest::codeExecutableSearchOrder() {
    const QString late = m_dir->filePath(QStringLiteral("late"));
    const QString early = m_dir->filePath(QStringLiteral("early"));
    const QString notExecutable = m_dir->filePath(QStringLiteral("plain"));
    const QString folderNamedCode = m_dir->filePath(QStringLiteral("folder"));
    writeScript(late + QStringLiteral("/code"), "exit 0\n");
    writeScript(early + QStringLiteral("/code"), "exit 0\n");
    writeScript(notExecutable + QStringLiteral("/code"), "exit 0\n", false);
    // A folder usually carries execute permission too, so testing the permission alone would
    // accept this one.
    QVERIFY(QDir().mkpath(folderNamedCode + QStringLiteral("/code")));

    // The entries are, in order, a missing folder, an empty one from the double colon, a `code`
    // that is not executable, a folder called `code`, then early and late. Passing the five values
    // in one arg() call keeps a percent sign inside a path from being replaced again.
    qputenv("PATH", QStringLiteral("%1::%2:%3:%4:%5")
                        .arg(m_dir->filePath(QStringLiteral("nothing")), notExecutable,
                             folderNamedCode, early, late)
                        .toLocal8Bit());
    QCOMPARE(ExternalNavigation::codeExecutable(), early + QStringLiteral("/code"));

    // The editor installed in the user's own applications folder comes before PATH.
    const QString home = QDir::homePath() + vsCodeBundlePath;
    writeScript(home, "exit 0\n");
    QCOMPARE(ExternalNavigation::codeExecutable(), home);
    // The checks below expect no editor at all, and the later tests expect the one in bin, so this
    // copy must be gone before either.
    QVERIFY(QFile::remove(home));

    qputenv("PATH", "");
    QCOMPARE(ExternalNavigation::codeExecutable(), std::nullopt);
    // Unset differs from empty, since some lookups fall back to a default path when the variable
    // is missing; here both must find nothing.
    qunsetenv("PATH");
    QCOMPARE(ExternalNavigation::codeExecutable(), std::nullopt);
}

// An empty error stands for success. The failing rows also write to standard output, which must
// not show up in the message, while the error output follows the first line without its final
// newline.
void ExternalNavigationTest::openInCode_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("error");

    QTest::newRow("success") << QByteArray("exit 0\n") << QString();
    QTest::newRow("exit 1 with error output")
        << QByteArray("echo 'cannot open window' >&2\necho ignored\nexit 1\n")
        << QStringLiteral("Opening Visual Studio Code failed (exit 1).\ncannot open window");
    QTest::newRow("exit 1 without error output")
        << QByteArray("echo only-output\nexit 1\n")
        << QStringLiteral("Opening Visual Studio Code failed (exit 1).");
}

void ExternalNavigationTest::openInCode() {
    QFETCH(QByteArray, script);
    QFETCH(QString, error);

    QVERIFY(makeCloneOnTopic(*m_dir, &m_clone));

    const QString record = m_dir->filePath(QStringLiteral("code-arguments"));
    // The recording comes before the row's own commands, because those end the script with `exit`.
    writeScript(binFolder() + QStringLiteral("/code"),
                "printf '%s\\n' \"$@\" > '" + record.toLocal8Bit() + "'\n" + script);
    const WindowHandle window = m_windows->addWindow();
    m_windows->setKeyWindow(window);

    // Progress goes into the same log as the window's changes, so their order shows.
    PlatformEventLog* log = &m_log;
    auto outcome = startTask(ExternalNavigation::openInCode(
        m_clone, QStringLiteral("topic"),
        [log](QString text) { log->events.append(QStringLiteral("progress:") + text); },
        std::stop_token()));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 120'000);

    const auto thrown = outcome->errorAs<ExternalNavigationError>();
    // An error of another type shows up through errorText(), so the comparison prints it. In the
    // success row both must be empty.
    QCOMPARE(thrown ? thrown->message() : outcome->errorText(), error);
    // Exactly two arguments are expected. The second is the clone, since `topic` is already
    // checked out there and no new worktree is needed.
    QCOMPARE(readAll(record), "--new-window\n" + m_clone.toUtf8() + "\n");
    // The window is hidden after the last progress text, so it stays visible while git is working.
    QStringList events{QStringLiteral("progress:Fetching origin…"),
                       QStringLiteral("progress:Looking for an existing worktree…"),
                       QStringLiteral("progress:Opening Visual Studio Code…"),
                       QStringLiteral("orderOut:1")};
    if (!error.isEmpty())
        events.append(QStringLiteral("bringBack:1"));
    QCOMPARE(m_log.events, events);
    if (error.isEmpty()) {
        QVERIFY(!m_windows->isVisible(window));
    } else {
        QVERIFY(m_windows->isVisible(window));
        // Bringing the window back has to make it the key window again, not just visible.
        QCOMPARE(m_windows->keyWindow(), window);
    }
}

// bin is empty here, so no editor can be found. The lookup has to come before the first progress
// text, the first git command and the hiding.
void ExternalNavigationTest::openInCodeWithoutCodeFailsFirst() {
    const WindowHandle window = m_windows->addWindow();
    m_windows->setKeyWindow(window);
    QStringList progress;
    // No clone exists here: a git command would fail with another message.
    auto outcome = startTask(ExternalNavigation::openInCode(
        m_dir->filePath(QStringLiteral("projects/repo")), QStringLiteral("topic"),
        [&progress](QString text) { progress.append(text); }, std::stop_token()));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 30'000);
    const auto thrown = outcome->errorAs<ExternalNavigationError>();
    QVERIFY(thrown);
    QCOMPARE(thrown->message(),
             QStringLiteral("Visual Studio Code's `code` command was not found."));
    QVERIFY(progress.isEmpty());
    QVERIFY(m_log.events.isEmpty());
}

void ExternalNavigationTest::failedWorktreeLeavesTheWindowAlone() {
    QVERIFY(makeCloneOnTopic(*m_dir, &m_clone));
    const QString record = m_dir->filePath(QStringLiteral("code-arguments"));
    // The script's one effect is this file, so its absence later proves that the editor was never
    // started.
    writeScript(binFolder() + QStringLiteral("/code"), "touch '" + record.toLocal8Bit() + "'\n");
    const WindowHandle window = m_windows->addWindow();
    m_windows->setKeyWindow(window);

    // Origin has no such branch, so creating its worktree fails.
    PlatformEventLog* log = &m_log;
    auto outcome = startTask(ExternalNavigation::openInCode(
        m_clone, QStringLiteral("nowhere"),
        [log](QString text) { log->events.append(QStringLiteral("progress:") + text); },
        std::stop_token()));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 120'000);

    const auto thrown = outcome->errorAs<ExternalNavigationError>();
    // On a different error type, the text of what was really thrown is printed.
    QVERIFY2(thrown, qPrintable(outcome->errorText()));
    // Stops short of the exit code, which is git's to choose.
    QVERIFY2(thrown->message().startsWith(QStringLiteral("Creating the worktree failed (exit ")),
             qPrintable(thrown->message()));
    // The window is never touched: no hiding, nothing to bring back.
    QCOMPARE(m_log.events,
             (QStringList{QStringLiteral("progress:Fetching origin…"),
                          QStringLiteral("progress:Looking for an existing worktree…"),
                          QStringLiteral("progress:Checking the local branch…"),
                          QStringLiteral("progress:Creating the worktree…")}));
    QVERIFY(!QFileInfo::exists(record));
    QCOMPARE(m_windows->keyWindow(), window);
}

// A window is shown but none is key. open() would fall back to the shown one, whereas openInCode()
// hides the key window or nothing. The script fails on purpose, to show that nothing is brought
// back either.
void ExternalNavigationTest::openInCodeWithoutKeyWindowHidesNothing() {
    QVERIFY(makeCloneOnTopic(*m_dir, &m_clone));
    writeScript(binFolder() + QStringLiteral("/code"), "exit 3\n");
    m_windows->addWindow();

    auto outcome = startTask(ExternalNavigation::openInCode(
        m_clone, QStringLiteral("topic"), [](QString) {}, std::stop_token()));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 120'000);
    QCOMPARE(outcome->errorText(), QStringLiteral("Opening Visual Studio Code failed (exit 3)."));
    QVERIFY(m_log.events.isEmpty());
}

void ExternalNavigationTest::cancelledEditorCommandBringsTheWindowBack() {
    QVERIFY(makeCloneOnTopic(*m_dir, &m_clone));
    const QString started = m_dir->filePath(QStringLiteral("code-started"));
    // `exec` turns the shell itself into sleep, so the process that was started is the one that
    // gets stopped. As a child of the shell, sleep could live on for ten minutes.
    writeScript(binFolder() + QStringLiteral("/code"),
                "touch '" + started.toLocal8Bit() + "'\nexec sleep 600\n");
    const WindowHandle window = m_windows->addWindow();
    m_windows->setKeyWindow(window);

    std::stop_source stop;
    auto outcome = startTask(ExternalNavigation::openInCode(
        m_clone, QStringLiteral("topic"), [](QString) {}, stop.get_token()));
    // The marker shows that the editor command is running, so the stop request cannot land in the
    // git steps before the window is hidden.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 60'000);
    QCOMPARE(m_windows->orderedOut(), QList<WindowHandle>{window});
    QVERIFY(!outcome->done);
    stop.request_stop();
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 60'000);
    // Cancelling must surface as its own error type and not as a failed editor command.
    QVERIFY2(outcome->errorAs<CancellationError>(), qPrintable(outcome->errorText()));
    QCOMPARE(m_windows->broughtBack(), QList<WindowHandle>{window});
}

// Runs on a core application, so no display is needed, but there is still an event loop for queued
// calls and tasks. The moc include below is required because the Q_OBJECT class is declared in a
// source file.
QTEST_GUILESS_MAIN(ExternalNavigationTest)

#include "tst_external_navigation.moc"
