/*
 * Runs real shell scripts through ProcessCommandRunner and checks what the caller gets and what
 * becomes of the processes. start() sets off runAndRecord(), a coroutine that turns the result or
 * the exception of a run into a shared Outcome, and the tests turn the event loop until that is
 * done. Scripts write their pid into a file in the temporary folder, which tells a test that the
 * child is running and later lets it check that the process is gone. Since the folder lasts for
 * the whole class, tests whose rows share a pid file remove it before they start the child. The
 * process checks rely on Linux: /proc and pidfd_open.
 */
#include "github_provider/CommandErrors.h"
#include "github_provider/ProcessCommandRunner.h"
#include "pull_request_model/CancellationError.h"
#include "pull_request_model/ProviderError.h"
#include "support/StandInScript.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

/// How one run ended, as the caller sees it.
struct Outcome {
    // A run starts as pending and moves once to one of the others. timedOut is split off from the
    // other provider errors so that tests can tell the two apart.
    enum class Kind { pending, result, timedOut, cancelled, launchError, readError, otherError };
    Kind kind = Kind::pending;
    // Filled only when kind is result. A child that exits with a non-zero status still counts as a
    // result.
    CommandResult result;
    // The error's text; it stays empty for a result and for a cancelled run.
    QString message;

    bool done() const { return kind != Kind::pending; }
};

// Strings, token and outcome are taken by value because the coroutine goes on after start() has
// returned, when references to its caller's temporaries would dangle. The runner is a bare
// pointer, used only for the call to run().
QCoro::Task<void> runAndRecord(CommandRunning* runner, QString executable, QStringList arguments,
                               std::stop_token stop, std::shared_ptr<Outcome> outcome) {
    try {
        // The result is stored before the kind, so done() can't be true while the result is still
        // missing.
        outcome->result = co_await runner->run(executable, arguments, stop);
        outcome->kind = Outcome::Kind::result;
    } catch (const CancellationError&) {
        outcome->kind = Outcome::Kind::cancelled;
    } catch (const ProviderError& error) {
        // A time-out has no type of its own and is known only by this exact text. If the runner's
        // wording changes, time-outs show up here as otherError.
        outcome->kind = error.message() == QLatin1String("GitHub CLI request timed out.")
                            ? Outcome::Kind::timedOut
                            : Outcome::Kind::otherError;
        outcome->message = error.message();
    } catch (const CommandLaunchError& error) {
        outcome->kind = Outcome::Kind::launchError;
        outcome->message = QString::fromUtf8(error.what());
    } catch (const CommandReadError& error) {
        outcome->kind = Outcome::Kind::readError;
        outcome->message = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        // This handler comes last because the first one that matches wins. It also keeps an
        // unexpected exception from vanishing with the dropped task, which would leave the outcome
        // pending until the test gives up.
        outcome->kind = Outcome::Kind::otherError;
        outcome->message = QString::fromUtf8(error.what());
    }
}

// The outcome is shared between the test and the coroutine, so a test that returns early on a
// failed check doesn't leave the coroutine writing into freed memory.
std::shared_ptr<Outcome> start(CommandRunning& runner, const QString& executable,
                               const QStringList& arguments = {}, std::stop_token stop = {}) {
    auto outcome = std::make_shared<Outcome>();
    // A QCoro task starts at once and runs up to its first real wait, so the runner has been
    // called when this line returns. Dropping the task doesn't stop the coroutine.
    runAndRecord(&runner, executable, arguments, stop, outcome);
    return outcome;
}

// Signal 0 delivers nothing and only checks that the pid can be signalled. A zombie still passes,
// so false also means that the child has been reaped. Pid 0 would address the caller's own process
// group and succeed, so callers must have a positive pid.
bool processExists(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0;
}

/// Whether `pid` is still a live process. A dead one that only waits to be reaped by init
/// (which in a container may never come) counts as gone.
bool processIsAlive(qint64 pid) {
    if (!processExists(pid))
        return false;
    // The process may vanish between the check above and this open; a missing file then means that
    // it is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the state follows the last ")".
    const QByteArray line = stat.readAll();
    // For "42 (sleep) S 1 ..." the last ")" is at 9, so the state is the one character at 11.
    // Searching from the end matters because the name may itself contain ")".
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

/// Generous: the machine may be loaded, and nothing here waits for the limit unless it fails.
constexpr int finishWithinMs = 30000;

} // namespace

class TestProcessCommandRunner : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and rows, and deleted with its contents when the test object goes.
    QTemporaryDir m_folder;

    /// Writes an executable shell script and returns its path.
    QString script(const QString& name, const QByteArray& body) {
        const QString path = m_folder.filePath(name);
        if (!writeStandInScript(path, body + '\n'))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Only builds the path. The file appears when a script or the test creates it.
    QString marker(const QString& name) const { return m_folder.filePath(name); }

    /// The pid a script wrote into `path` once it is running.
    static qint64 readPid(const QString& path) {
        // Returns 0 when the file is missing, empty or not a number. The shell creates the file
        // before echo writes to it, so a reader can find it empty; tests therefore wait for a
        // value above 0, not for the file to exist.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return file.readAll().trimmed().toLongLong();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void returnsStatusAndStreams_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("standardOutput");
        QTest::addColumn<QByteArray>("standardError");

        QTest::newRow("nothing written")
            << QByteArray("exit 0") << 0 << QByteArray() << QByteArray();
        QTest::newRow("standard output only") << QByteArray("printf 'hello\\nworld'") << 0
                                              << QByteArray("hello\nworld") << QByteArray();
        QTest::newRow("standard error only, status 1")
            << QByteArray("printf 'no such thing\\n' >&2; exit 1") << 1 << QByteArray()
            << QByteArray("no such thing\n");
        QTest::newRow("both streams, status 3")
            << QByteArray("echo out1; echo err1 >&2; echo out2; echo err2 >&2; exit 3") << 3
            << QByteArray("out1\nout2\n") << QByteArray("err1\nerr2\n");
        QTest::newRow("status 255")
            << QByteArray("exit 255") << 255 << QByteArray() << QByteArray();
        // The length is given because the data starts with a NUL, which would otherwise make the
        // expected array empty.
        QTest::newRow("bytes that are not text") << QByteArray("printf '\\000\\377\\r\\n'") << 0
                                                 << QByteArray("\0\xff\r\n", 4) << QByteArray();
        // A child ended by a signal reports the signal's number, as QProcess gives it.
        QTest::newRow("killed by SIGKILL") << QByteArray("echo before; kill -KILL $$") << SIGKILL
                                           << QByteArray("before\n") << QByteArray();
        // The expected status is the bare signal number, 15 here, not the 128 + 15 that a shell
        // would report.
        QTest::newRow("ended by SIGTERM")
            << QByteArray("kill -TERM $$") << SIGTERM << QByteArray() << QByteArray();
    }

    void returnsStatusAndStreams() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, standardOutput);
        QFETCH(QByteArray, standardError);

        ProcessCommandRunner runner(30s);
        const auto outcome = start(runner, script(QStringLiteral("status.sh"), body));
        // The wait also drives the run: it keeps processing events, without which the coroutine
        // would not be resumed.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        QCOMPARE(outcome->kind, Outcome::Kind::result);
        QCOMPARE(outcome->result.status, status);
        QCOMPARE(outcome->result.standardOutput, standardOutput);
        QCOMPARE(outcome->result.standardError, standardError);
    }

    void passesArgumentsVerbatim_data() {
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("no arguments") << QStringList();
        // An empty argument must still arrive as one. The script then prints "1" and a NUL, where
        // a dropped argument would give "0".
        QTest::newRow("one empty argument") << QStringList{QString()};
        QTest::newRow("spaces and quotes")
            << QStringList{QStringLiteral("two words"), QStringLiteral("it's"),
                           QStringLiteral("\"quoted\""), QStringLiteral("  padded  ")};
        // A shell between the runner and the program would expand or split these; handed over
        // directly, they arrive unchanged.
        QTest::newRow("shell syntax") << QStringList{
            QStringLiteral("$HOME"), QStringLiteral("`id`"),    QStringLiteral("$(id)"),
            QStringLiteral("*"),     QStringLiteral("a;b|c&d"), QStringLiteral("> out")};
        QTest::newRow("gh style") << QStringList{
            QStringLiteral("api"),
            QStringLiteral("graphql"),
            QStringLiteral("-f"),
            QStringLiteral("query=query($q: String!) {\n  search(query: $q)\n}"),
            QStringLiteral("-f"),
            QStringLiteral("q=is:open review-requested:@me")};
        QTest::newRow("non-ASCII") << QStringList{QStringLiteral("grüße — ✓")};
    }

    void passesArgumentsVerbatim() {
        QFETCH(QStringList, arguments);

        // One NUL-terminated record per argument, so any text survives the round trip.
        const QString echo =
            script(QStringLiteral("args.sh"),
                   "printf '%s' \"$#\"; for a in \"$@\"; do printf '\\000%s' \"$a\"; done");
        ProcessCommandRunner runner(30s);
        const auto outcome = start(runner, echo, arguments);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        QCOMPARE(outcome->kind, Outcome::Kind::result);
        // The count comes first and each argument follows its own NUL, so the single argument "a"
        // gives "1\0a".
        QByteArray expected = QByteArray::number(arguments.size());
        for (const QString& argument : arguments)
            expected += '\0' + argument.toUtf8();
        QCOMPARE(outcome->result.standardOutput, expected);
    }

    // Environment and folder are changed only around start(), so the values seen by the child are
    // those at the moment of the launch.
    void inheritsEnvironmentFolderAndInput() {
        qputenv("BRINDLECOT_RUNNER_PROBE", "probe value");
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_folder.path()));
        ProcessCommandRunner runner(30s);
        const auto outcome = start(
            runner, script(QStringLiteral("inherit.sh"),
                           "echo \"$BRINDLECOT_RUNNER_PROBE\"; pwd -P; readlink /proc/self/fd/0"));
        // Restored before the event loop turns again. This works only because the child is
        // launched inside start(); a launch put off to a later turn would see the old folder and
        // no variable.
        QDir::setCurrent(previous);
        qunsetenv("BRINDLECOT_RUNNER_PROBE");
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        QCOMPARE(outcome->kind, Outcome::Kind::result);

        const QList<QByteArray> lines = outcome->result.standardOutput.split('\n');
        // value() gives an empty array when a line is missing, so short output fails the
        // comparison instead of reading out of range.
        QCOMPARE(lines.value(0), QByteArray("probe value"));
        // "pwd -P" prints the path with symbolic links resolved, so the expected path has to be
        // resolved as well.
        QCOMPARE(QString::fromLocal8Bit(lines.value(1)),
                 QFileInfo(m_folder.path()).canonicalFilePath());
        // The child reads this process's own standard input, not a pipe of the runner's.
        QCOMPARE(QString::fromLocal8Bit(lines.value(2)),
                 QFileInfo(QStringLiteral("/proc/self/fd/0")).symLinkTarget());
    }

    void drainsMegabytesOnBothStreams() {
        // Both streams written at the same time, each far beyond a pipe's buffer: a runner
        // that drained only one, or only after the exit, would never see this child end.
        const QString noisy =
            script(QStringLiteral("noisy.sh"), "seq 1 700000 & seq 1 500000 >&2 & wait");
        QByteArray expectedOutput;
        for (int i = 1; i <= 700000; ++i)
            expectedOutput += QByteArray::number(i) + '\n';
        QByteArray expectedError;
        for (int i = 1; i <= 500000; ++i)
            expectedError += QByteArray::number(i) + '\n';
        // Guards the test itself. The numbers with their line feeds come to 4,788,895 bytes here
        // and 3,388,895 on standard error.
        QVERIFY(expectedOutput.size() > 4'000'000);

        ProcessCommandRunner runner(60s);
        const auto outcome = start(runner, noisy);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), 60000);
        QCOMPARE(outcome->kind, Outcome::Kind::result);
        QCOMPARE(outcome->result.status, 0);
        // Sizes are compared first, and the contents with a plain ==, so a failure reports two
        // numbers instead of megabytes of text.
        QCOMPARE(outcome->result.standardOutput.size(), expectedOutput.size());
        QVERIFY(outcome->result.standardOutput == expectedOutput);
        QCOMPARE(outcome->result.standardError.size(), expectedError.size());
        QVERIFY(outcome->result.standardError == expectedError);
    }

    void timeOutTerminatesTheChild_data() {
        QTest::addColumn<QByteArray>("body");

        // exec replaces the shell but keeps its pid, so the pid in the file is that of the sleep.
        // In the next row the sleep runs in the background because a shell handles a trap at once
        // while in "wait", but only after a foreground command has ended.
        QTest::newRow("child that sleeps") << QByteArray("echo $$ > \"$1\"; exec sleep 60");
        // It answers the termination request with a normal exit and output of its own: the
        // time-out still wins over that late result.
        QTest::newRow("child that exits cleanly when asked")
            << QByteArray("trap 'kill $child; echo late; exit 0' TERM; echo $$ > \"$1\"; "
                          "sleep 60 & child=$!; wait");
    }

    void timeOutTerminatesTheChild() {
        QFETCH(QByteArray, body);

        const QString pidFile = marker(QStringLiteral("timeout.pid"));
        // The rows share this file. A pid left by the previous row would make the last check look
        // at the wrong process.
        QFile::remove(pidFile);
        ProcessCommandRunner runner(300ms);
        QElapsedTimer clock;
        // Started before the run, so the measured time can't be shorter than the runner's own 300
        // ms.
        clock.start();
        const auto outcome = start(runner, script(QStringLiteral("slow.sh"), body), {pidFile});
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        QCOMPARE(outcome->kind, Outcome::Kind::timedOut);
        QCOMPARE(outcome->message, QStringLiteral("GitHub CLI request timed out."));
        QVERIFY(clock.elapsed() >= 300);
        // The run ended only once the child was gone.
        const qint64 pid = readPid(pidFile);
        // On a slow machine the child may be ended before it has written its pid. The pid is then
        // 0, which processExists() must not be given.
        if (pid > 0)
            QVERIFY(!processExists(pid));
    }

    void cancellationTerminatesTheChild_data() {
        QTest::addColumn<QString>("when");

        QTest::newRow("before the launch") << QStringLiteral("before");
        QTest::newRow("while it runs") << QStringLiteral("running");
        QTest::newRow("while it runs, from another thread") << QStringLiteral("thread");
    }

    void cancellationTerminatesTheChild() {
        QFETCH(QString, when);

        const QString pidFile = marker(QStringLiteral("cancel.pid"));
        QFile::remove(pidFile);
        // Far longer than the test waits: only a terminated child lets the run end in time.
        ProcessCommandRunner runner(120s);
        std::stop_source source;
        // The token is already stopped when run() gets it. The child may then never start, so the
        // pid file may be missing at the end.
        if (when == QLatin1String("before"))
            source.request_stop();
        const auto outcome =
            start(runner, script(QStringLiteral("cancel.sh"), "echo $$ > \"$1\"; exec sleep 120"),
                  {pidFile}, source.get_token());
        if (when != QLatin1String("before")) {
            // Waits for the pid so that the request really meets a running child.
            QTRY_VERIFY_WITH_TIMEOUT(readPid(pidFile) > 0, finishWithinMs);
            QVERIFY(!outcome->done());
            // request_stop() runs the registered stop callbacks on the calling thread, so here the
            // runner is told to stop from outside the thread that runs its event loop. The join
            // ends the thread before the source it refers to can go.
            if (when == QLatin1String("thread"))
                std::thread([&source] { source.request_stop(); }).join();
            else
                source.request_stop();
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        QCOMPARE(outcome->kind, Outcome::Kind::cancelled);
        const qint64 pid = readPid(pidFile);
        if (pid > 0)
            QVERIFY(!processExists(pid));
    }

    void stopRequestedAsTheChildExitsStillCancels() {
        // The stop request arrives in the very turn of the event loop that reports the child's
        // exit, after the runner has seen the exit but before the run has handed out a result:
        // the caller asked to stop, so it must not get the result.
        const QString pidFile = marker(QStringLiteral("exiting.pid"));
        // The child loops until this file exists, which holds back its exit until the watch below
        // is in place.
        const QString release = marker(QStringLiteral("exiting.release"));
        QFile::remove(pidFile);
        QFile::remove(release);
        const QString exiting =
            script(QStringLiteral("exiting.sh"),
                   "echo $$ > \"$1\"; while [ ! -e \"$2\" ]; do sleep 0.05; done; "
                   "echo done");
        ProcessCommandRunner runner(120s);
        std::stop_source source;
        const auto outcome = start(runner, exiting, {pidFile, release}, source.get_token());
        QTRY_VERIFY_WITH_TIMEOUT(readPid(pidFile) > 0, finishWithinMs);

        // Readable once the child has exited, like the runner's own watch on it.
        const int exitWatch = int(::syscall(SYS_pidfd_open, pid_t(readPid(pidFile)), 0));
        QVERIFY2(exitWatch >= 0, "pidfd_open failed");
        // Reports through the same event loop as the run, so the stop request is made between two
        // steps of the run and not in parallel with them.
        QSocketNotifier exited(exitWatch, QSocketNotifier::Read);
        connect(&exited, &QSocketNotifier::activated, this, [&exited, &source] {
            // The descriptor stays readable once the child has exited, so an enabled notifier
            // would fire again on each turn of the loop.
            exited.setEnabled(false);
            source.request_stop();
        });
        // Creating the file lets the child go. It has to come after connect(), or the exit could
        // pass unobserved.
        QFile releaseFile(release);
        QVERIFY(releaseFile.open(QIODevice::WriteOnly));
        releaseFile.close();

        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        // The notifier is switched off before its descriptor is closed, as it must not watch a
        // closed one, whose number may be reused.
        exited.setEnabled(false);
        ::close(exitWatch);
        // Shows that the watch did fire. Without it, a wrong outcome below could also mean that
        // nobody had asked to stop.
        QVERIFY(source.stop_requested());
        QCOMPARE(outcome->kind, Outcome::Kind::cancelled);
    }

    void childIgnoringTerminationIsKilled() {
        const QString readyFile = marker(QStringLiteral("stubborn.pid"));
        QFile::remove(readyFile);
        // The ignored SIGTERM survives the exec, so only SIGKILL ends the sleep.
        const QString stubborn =
            script(QStringLiteral("stubborn.sh"), "trap '' TERM; echo $$ > \"$1\"; exec sleep 120");
        ProcessCommandRunner runner(120s);
        std::stop_source source;
        const auto outcome = start(runner, stubborn, {readyFile}, source.get_token());
        // The script sets its trap before it writes the pid, so a pid in the file means that
        // SIGTERM is already being ignored.
        QTRY_VERIFY_WITH_TIMEOUT(readPid(readyFile) > 0, finishWithinMs);
        QElapsedTimer clock;
        clock.start();
        source.request_stop();
        // The sleep and the runner's own limit are both 120 s, so a run that ends within this wait
        // was ended by the kill.
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        QCOMPARE(outcome->kind, Outcome::Kind::cancelled);
        // Not before the grace period: the child had its chance to exit on its own.
        QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!processExists(readPid(readyFile)));
    }

    void endingTheRunEndsWhatTheChildStarted_data() {
        QTest::addColumn<bool>("timeOut"); // else cancelled

        QTest::newRow("time-out") << true;
        QTest::newRow("cancellation") << false;
    }
    void endingTheRunEndsWhatTheChildStarted() {
        QFETCH(bool, timeOut);

        // The grandchild ignores SIGTERM (and keeps the output pipes open); the child itself
        // would end on it, leaving the grandchild behind unless its whole group is signalled.
        const QString pidFile = marker(QStringLiteral("grandchild.pid"));
        QFile::remove(pidFile);
        // "sh -c" starts a new shell, so its $$ is the grandchild's own pid, which exec then
        // keeps. The pid goes to a ".part" file that is renamed once complete, so neither the
        // parent's loop nor the test can see it half written. The word "grandchild" only fills $0,
        // which makes the path $1.
        const QString parent =
            script(QStringLiteral("parent.sh"),
                   "sh -c 'trap \"\" TERM; echo $$ > \"$1.part\"; mv \"$1.part\" \"$1\"; "
                   "exec sleep 120' grandchild \"$1\" &\n"
                   "while [ ! -e \"$1\" ]; do sleep 0.05; done\n"
                   "sleep 120 & wait");
        // Long enough for the grandchild to start on a loaded machine; the test waits on it.
        ProcessCommandRunner runner(timeOut ? 5s : 120s);
        std::stop_source source;
        const auto outcome = start(runner, parent, {pidFile}, source.get_token());
        QTRY_VERIFY_WITH_TIMEOUT(readPid(pidFile) > 0, finishWithinMs);
        const qint64 grandchild = readPid(pidFile);
        // Makes sure that the last check sees a process end, not one that was never there.
        QVERIFY(processIsAlive(grandchild));
        // In the time-out row nothing is requested: the runner's 5 s run out by themselves.
        if (!timeOut)
            source.request_stop();

        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), 60000);
        QCOMPARE(outcome->kind, timeOut ? Outcome::Kind::timedOut : Outcome::Kind::cancelled);
        // The grandchild is not this process's own child and is reaped elsewhere, so its end is
        // polled for and a zombie is accepted as gone.
        QTRY_VERIFY_WITH_TIMEOUT(!processIsAlive(grandchild), finishWithinMs);
    }

    void childLeadsItsOwnProcessGroup() {
        ProcessCommandRunner runner(30s);
        // The shell fills in $$ before it starts cat, so the second line describes the script's
        // shell and not cat.
        const auto outcome =
            start(runner, script(QStringLiteral("group.sh"), "echo $$; cat /proc/$$/stat"));
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        QCOMPARE(outcome->kind, Outcome::Kind::result);
        const QList<QByteArray> lines = outcome->result.standardOutput.split('\n');
        const QByteArray pid = lines.value(0);
        // "pid (name) state ppid pgrp session ...": group and session are the child's own.
        const QByteArray stat = lines.value(1);
        // After the ")" come state, parent, group and session: "42 (group.sh) S 7 42 42 ..."
        // splits into S, 7, 42, 42, so the group is at 2 and the session at 3.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        QVERIFY2(fields.size() > 3, stat.constData());
        QCOMPARE(fields.at(2), pid);
        QCOMPARE(fields.at(3), pid);
        // If the child shared this process's group, a signal sent to the whole group would hit the
        // test program too.
        QVERIFY(pid.toLongLong() != qint64(::getpgrp()));
    }

    // Empty content means that no file is created, so the "executable" value of the first row has
    // no effect.
    void launchFailures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("reason");

        QTest::newRow("missing file")
            << QStringLiteral("missing") << QByteArray() << false << QStringLiteral("No such file");
        QTest::newRow("file without execute permission")
            << QStringLiteral("plain.sh") << QByteArray("#!/bin/sh\necho hi\n") << false
            << QStringLiteral("Permission denied");
        QTest::newRow("executable file that is no program")
            << QStringLiteral("garbage") << QByteArray("\x7f\x01\x02garbage", 10) << true
            << QStringLiteral("Exec format error");
    }

    void launchFailures() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(QString, reason);

        const QString path = m_folder.filePath(name);
        QFile::remove(path);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            // The file must be closed before the launch: Linux refuses to execute a file that is
            // still open for writing, and the reason would be a different one.
            file.close();
            QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
            if (executable)
                permissions |= QFileDevice::ExeOwner;
            QVERIFY(file.setPermissions(permissions));
        }
        ProcessCommandRunner runner(30s);
        const auto outcome =
            start(runner, path, {QStringLiteral("auth"), QStringLiteral("status")});
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        // A program that can't be started ends in an error of its own and not in a result with a
        // status such as a shell's 127.
        QCOMPARE(outcome->kind, Outcome::Kind::launchError);
        // Readable on its own: which program, and why.
        QVERIFY2(outcome->message.contains(path), qPrintable(outcome->message));
        QVERIFY2(outcome->message.contains(reason), qPrintable(outcome->message));
    }

    void concurrentRunsAreIndependent() {
        const QString readyFile = marker(QStringLiteral("pair.pid"));
        QFile::remove(readyFile);
        const QString waiter =
            script(QStringLiteral("pair.sh"),
                   "echo $$ > \"$1\"; while [ ! -e \"$2\" ]; do sleep 0.05; done; "
                   "echo finished \"$2\"");
        const QString release = marker(QStringLiteral("release"));
        QFile::remove(release);
        ProcessCommandRunner runner(120s);
        std::stop_source cancelled;
        // The first two runs wait for the same release file, but only the second gets a token. The
        // third runs to its end while both are held.
        const auto first = start(runner, waiter, {readyFile, release});
        const auto second = start(runner, waiter, {marker(QStringLiteral("other.pid")), release},
                                  cancelled.get_token());
        const auto third = start(runner, script(QStringLiteral("quick.sh"), "echo quick"));
        QTRY_VERIFY_WITH_TIMEOUT(third->done(), finishWithinMs);
        QCOMPARE(third->result.standardOutput, QByteArray("quick\n"));
        // The second child must be running before it is cancelled, or the test would cover only a
        // stop before the launch.
        QTRY_VERIFY_WITH_TIMEOUT(readPid(marker(QStringLiteral("other.pid"))) > 0, finishWithinMs);
        cancelled.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(second->done(), finishWithinMs);
        QCOMPARE(second->kind, Outcome::Kind::cancelled);
        // The first run goes on waiting: neither the end of the third nor the cancellation of the
        // second may end it.
        QVERIFY(!first->done());

        QFile releaseFile(release);
        QVERIFY(releaseFile.open(QIODevice::WriteOnly));
        releaseFile.close();
        QTRY_VERIFY_WITH_TIMEOUT(first->done(), finishWithinMs);
        QCOMPARE(first->kind, Outcome::Kind::result);
        // The first script prints its own second argument, so this also shows that its output
        // wasn't mixed with that of another run.
        QCOMPARE(first->result.standardOutput, "finished " + release.toLocal8Bit() + '\n');
    }

    void runOutlivesItsRunner() {
        const QString readyFile = marker(QStringLiteral("orphan.pid"));
        QFile::remove(readyFile);
        // Held by a pointer so that it can be destroyed in the middle of the run.
        auto runner = std::make_unique<ProcessCommandRunner>(120s);
        const auto outcome = start(
            *runner, script(QStringLiteral("orphan.sh"), "echo $$ > \"$1\"; sleep 0.2; echo done"),
            {readyFile});
        // The run is suspended inside run() at this point. To finish, it must not touch the runner
        // again, so whatever it still needs has to live in the coroutine's frame.
        runner.reset();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done(), finishWithinMs);
        QCOMPARE(outcome->kind, Outcome::Kind::result);
        QCOMPARE(outcome->result.standardOutput, QByteArray("done\n"));
    }

    void discardedRunStillEnds() {
        // Nobody awaits the run: its frame alone keeps the child and must still reap it.
        const QString readyFile = marker(QStringLiteral("discarded.pid"));
        const QString doneFile = marker(QStringLiteral("discarded.done"));
        QFile::remove(readyFile);
        QFile::remove(doneFile);
        {
            // The block destroys the runner too, so neither it nor a task is left to hold the run.
            ProcessCommandRunner runner(120s);
            runner.run(
                script(QStringLiteral("discarded.sh"), "echo $$ > \"$1\"; sleep 0.2; : > \"$2\""),
                {readyFile, doneFile}, {});
        }
        // Writing this file is the script's last act, so the child exits right after it. The wait
        // also turns the event loop that the abandoned run needs to notice the exit.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(doneFile), finishWithinMs);
        const qint64 pid = readPid(readyFile);
        QVERIFY(pid > 0);
        // A child nobody waited for would linger as a zombie, which kill(pid, 0) still finds.
        QTRY_VERIFY_WITH_TIMEOUT(!processExists(pid), finishWithinMs);
    }
};

QTEST_GUILESS_MAIN(TestProcessCommandRunner)
#include "tst_process_command_runner.moc"
