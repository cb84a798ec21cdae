/*
 * Runs EditorWorktree against real git repositories in a temporary folder, and against scripted
 * replies where the exact bytes or exit codes matter. Before each test row, init builds a new
 * origin, seed and clone and a new recorder. The prepare helper starts the coroutine, waits for it
 * and hands back the path, the progress texts and the error as plain strings. Tests then compare
 * these with the recorded commands and with what is on disk. The tests of messages, folder layout
 * and branch names call EditorWorktree's static functions directly, without a runner.
 */
#include "TaskOutcome.h"

#include "brindlecot/services/EditorWorktree.h"
#include "brindlecot/services/ExternalNavigationError.h"
#include "github_provider/CommandErrors.h"
#include "github_provider/ProcessCommandRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Expected as the first word of each recorded command too, so the tests also pin which executable
// is run.
const QString git = QStringLiteral("/usr/bin/git");

/// Runs git synchronously for the fixture's own set-up; fails the test on a non-zero exit.
QByteArray runGit(const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(git, arguments);
    process.waitForFinished(60'000);
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // A caller that passes ok decides what a failure means; branchNamesFollowGit takes a refusal
    // as git's answer. Without ok a failure is only logged, and standard output is returned either
    // way.
    if (ok != nullptr)
        *ok = succeeded;
    else if (!succeeded)
        qWarning() << "git" << arguments << "failed:" << process.readAllStandardError();
    return process.readAllStandardOutput();
}

/// The real runner, recording every command it is asked to run.
class RecordingRunner : public CommandRunning {
public:
    QCoro::Task<CommandResult> run(QString executable, QStringList arguments,
                                   std::stop_token stop) override {
        // Recorded before the command runs, so one that fails is in the list as well;
        // missingCloneFailsAtFetch counts on that. The executable goes first, which makes an entry
        // read like a command line.
        commands.append(QStringList{executable} + arguments);
        co_return co_await m_runner.run(executable, arguments, stop);
    }

    QList<QStringList> commands;

private:
    ProcessCommandRunner m_runner{30s};
};

/// Answers each command with the next prepared result (an empty queue fails the launch), so
/// that replies real git never gives can be tried.
class ScriptedRunner : public CommandRunning {
public:
    QCoro::Task<CommandResult> run(QString executable, QStringList arguments,
                                   std::stop_token) override {
        // Recorded before the queue is looked at, so a failed launch still counts as one command.
        // The exception leaves through the returned task and reaches whoever awaits it.
        commands.append(QStringList{executable} + arguments);
        if (results.isEmpty())
            throw CommandLaunchError(
                QStringLiteral("Could not start %1 (no such file).").arg(executable));
        co_return results.takeFirst();
    }

    // Handed out strictly in order, whatever the command is. A test must queue them in the order
    // prepare asks: fetch, worktree list, show-ref, worktree add.
    QList<CommandResult> results;
    QList<QStringList> commands;
};

/// The list command's output: every piece ends in a NUL, and an empty piece ends a record.
QByteArray porcelain(std::initializer_list<const char*> pieces) {
    // Appending a C string stops at its terminator, so the NUL has to be added by hand. The pieces
    // "worktree /p" and "" give the path line followed by two NULs: one ends the line, the other
    // is the empty piece that ends the record.
    QByteArray bytes;
    for (const char* piece : pieces)
        bytes.append(piece).append('\0');
    return bytes;
}

/// Every path below `root`, relative to it, folders included (git's own metadata left out).
QSet<QString> treeBelow(const QString& root) {
    QSet<QString> paths;
    // Hidden is needed to see .brindlecot-worktrees, and System to see symlinks whose target does
    // not exist. Links to folders are listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root).relativeFilePath(it.next());
        // Drops every path with ".git" anywhere in it, which covers origin.git and all below it as
        // well as the .git folders of the seed and the clone.
        if (!path.contains(QLatin1String(".git")))
            paths.insert(path);
    }
    return paths;
}

} // namespace

// Qt Test pairs a slot with its rows by name: the slot ending in _data fills the table, and the
// slot without the ending runs once for each row. Rename both together, or the test loses its
// rows.
class EditorWorktreeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void checkMessage_data();
    void checkMessage();
    void layoutReplacesOnlySlashes_data();
    void layoutReplacesOnlySlashes();
    void branchNamesFollowGit_data();
    void branchNamesFollowGit();

    void createsWorktreeForABranch_data();
    void createsWorktreeForABranch();
    void reusesTheWorktreeThatHasTheBranch_data();
    void reusesTheWorktreeThatHasTheBranch();
    void aNameThatOnlyStartsLikeTheBranchDoesNotMatch();
    void forkBranchFailsAtCreation();
    void slashAndDashNamesCollide();
    void emptyBranchFailsBeforeAnything();
    void hostileNamesRunNothingAndCreateNothing_data();
    void hostileNamesRunNothingAndCreateNothing();
    void symlinkOnTheWayToTheWorktreeIsRefused_data();
    void symlinkOnTheWayToTheWorktreeIsRefused();
    void symlinkAboveTheCloneIsFollowed();
    void missingCloneFailsAtFetch();
    void readsTheListAndShowRefStatus_data();
    void readsTheListAndShowRefStatus();
    void runnerErrorsPassThroughUnchanged();

private:
    QString prepare(const QString& branch, QStringList* progress = nullptr,
                    QString* error = nullptr);

    // Owns the whole tree that the three paths below lie in. Assigning a new one in init deletes
    // the folder of the test before.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_origin;
    // The folder that the prepare helper passes on. A test may point it elsewhere, as
    // symlinkAboveTheCloneIsFollowed does, because init sets it again.
    QString m_clone;
    QString m_seed;
    // Holds only what EditorWorktree ran, since the fixture's own git calls go through runGit. It
    // is shared because prepare takes the runner as a shared pointer.
    std::shared_ptr<RecordingRunner> m_runner;
};

void EditorWorktreeTest::initTestCase() {
    QVERIFY(QFileInfo(git).isExecutable());
    // Child processes inherit these, so the commit in init works on a machine where git has no
    // user name or e-mail configured.
    qputenv("GIT_AUTHOR_NAME", "Test Author");
    qputenv("GIT_AUTHOR_EMAIL", "author@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Test Author");
    qputenv("GIT_COMMITTER_EMAIL", "author@example.invalid");
    // Leaves the machine's system-wide git configuration out, and the next line makes git fail
    // instead of waiting for a password nobody will type.
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_TERMINAL_PROMPT", "0");
}

void EditorWorktreeTest::init() {
    // A bare origin, a seed clone that publishes branches to it, and the user's clone under a
    // projects folder, made before the branches below are published so that only the fetch
    // brings them in.
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_origin = m_root->filePath(QStringLiteral("origin.git"));
    m_seed = m_root->filePath(QStringLiteral("seed"));
    m_clone = m_root->filePath(QStringLiteral("projects/repo"));
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("projects"))));

    bool ok = false;
    // The branch name is given because git's default for a new repository depends on
    // configuration, while the pushes and the "main" row rely on this one.
    runGit({QStringLiteral("init"), QStringLiteral("--bare"), QStringLiteral("-b"),
            QStringLiteral("main"), m_origin},
           &ok);
    QVERIFY(ok);
    runGit({QStringLiteral("init"), QStringLiteral("-b"), QStringLiteral("main"), m_seed}, &ok);
    QVERIFY(ok);
    // A branch can be pushed only when it has a commit. An empty commit is enough, and all
    // published branches point to it.
    runGit({QStringLiteral("-C"), m_seed, QStringLiteral("commit"), QStringLiteral("--allow-empty"),
            QStringLiteral("-m"), QStringLiteral("first")},
           &ok);
    QVERIFY(ok);
    runGit({QStringLiteral("-C"), m_seed, QStringLiteral("remote"), QStringLiteral("add"),
            QStringLiteral("origin"), m_origin},
           &ok);
    QVERIFY(ok);
    runGit({QStringLiteral("-C"), m_seed, QStringLiteral("push"), QStringLiteral("origin"),
            QStringLiteral("main")},
           &ok);
    QVERIFY(ok);
    // At this point the origin has only main, so the clone has main checked out and knows no other
    // remote branch.
    runGit({QStringLiteral("clone"), QStringLiteral("--quiet"), m_origin, m_clone}, &ok);
    QVERIFY(ok);

    // Each name serves a case: feature/login is the start of feature/login-v2, a/b and a-b lead to
    // the same folder, one name has letters outside ASCII, and one has a dash right after a slash.
    const QStringList published{QStringLiteral("feature/login"),
                                QStringLiteral("feature/login-v2"),
                                QStringLiteral("función/ñandú-ü"),
                                QStringLiteral("a/b"),
                                QStringLiteral("a-b"),
                                QStringLiteral("release/2.0/-hotfix")};
    for (const QString& branch : published) {
        // The form source:destination creates the branch on the origin alone; the seed gets no
        // local branch of that name.
        runGit({QStringLiteral("-C"), m_seed, QStringLiteral("push"), QStringLiteral("--quiet"),
                QStringLiteral("origin"), QStringLiteral("main:refs/heads/") + branch},
               &ok);
        QVERIFY2(ok, qPrintable(branch));
    }
    m_runner = std::make_shared<RecordingRunner>();
}

// Returns the worktree's path, or an empty string when the task threw. The two pointers are
// optional, and what they point to is replaced, not added to, so a test can use the same variables
// for several calls.
QString EditorWorktreeTest::prepare(const QString& branch, QStringList* progress, QString* error) {
    QStringList reported;
    auto outcome = startTask(EditorWorktree::prepare(
        m_clone, branch, m_runner, [&reported](QString text) { reported.append(text); },
        std::stop_token()));
    // Waiting this way keeps events running, which the coroutine needs in order to go on. The text
    // returned on a timeout equals no expected path, so the caller's comparison fails and shows
    // it.
    if (!QTest::qWaitFor([&] { return outcome->done; }, 120'000))
        return QStringLiteral("(timed out)");
    if (progress != nullptr)
        *progress = reported;
    if (error != nullptr) {
        // An ExternalNavigationError gives its own message and other exceptions give their what()
        // text. Without an exception the result is empty, so a test can check for success with
        // isEmpty().
        const auto navigationError = outcome->errorAs<ExternalNavigationError>();
        *error = navigationError ? navigationError->message() : outcome->errorText();
    }
    return outcome->value.value_or(QString());
}

// An empty message column means that check must return without throwing. Otherwise the text is a
// first line with the exit code, then the trimmed error output on a new line if anything is left
// of it.
void EditorWorktreeTest::checkMessage_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("standardError");
    QTest::addColumn<QString>("message");

    // Git writes warnings to standard error even when it succeeds, so only the status decides.
    QTest::newRow("success") << 0 << QByteArray("warning: ignored\n") << QString();
    QTest::newRow("no error output")
        << 1 << QByteArray() << QStringLiteral("Fetching origin failed (exit 1).");
    // Nothing is left after trimming, so the message must end after its first line, without a
    // trailing line break.
    QTest::newRow("blank error output")
        << 1 << QByteArray(" \n\t\n") << QStringLiteral("Fetching origin failed (exit 1).");
    QTest::newRow("error output trimmed")
        << 128 << QByteArray("\n  fatal: 'origin' does not appear to be a git repository\n")
        << QStringLiteral("Fetching origin failed (exit 128).\nfatal: 'origin' does not appear to "
                          "be a git repository");
    QTest::newRow("negative status") << -1 << QByteArray("killed")
                                     << QStringLiteral("Fetching origin failed (exit -1).\nkilled");
    // The byte 0xff cannot occur in UTF-8. It must turn into the replacement character and leave
    // the text around it whole.
    QTest::newRow("invalid UTF-8 replaced")
        << 2 << QByteArray("bad \xff byte")
        << QStringLiteral("Fetching origin failed (exit 2).\nbad \uFFFD byte");
}

void EditorWorktreeTest::checkMessage() {
    QFETCH(int, status);
    QFETCH(QByteArray, standardError);
    QFETCH(QString, message);

    // Standard output is filled on purpose: a message that included it would not match any row.
    const CommandResult result{status, QByteArray("standard output is never shown"), standardError};
    if (message.isEmpty()) {
        EditorWorktree::check(result, QStringLiteral("Fetching origin"));
        return;
    }
    try {
        EditorWorktree::check(result, QStringLiteral("Fetching origin"));
        QFAIL("no error thrown");
    } catch (const ExternalNavigationError& error) {
        QCOMPARE(error.message(), message);
        // Code that catches only std::exception, as TaskOutcome::errorText does, must see the same
        // text, with letters outside ASCII encoded as UTF-8.
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

// The expected path is the clone's parent folder, then .brindlecot-worktrees, the clone's own
// name, and the branch with each slash turned into a dash. Slashes have to go because they would
// make nested folders.
void EditorWorktreeTest::layoutReplacesOnlySlashes_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("path");

    QTest::newRow("nested branch") << "/home/u/projects/repo"
                                   << "feature/login"
                                   << "/home/u/projects/.brindlecot-worktrees/repo/feature-login";
    QTest::newRow("other characters kept") << "/p/repo"
                                           << "fix_it.now+1"
                                           << "/p/.brindlecot-worktrees/repo/fix_it.now+1";
    // The slash at the end must not count as an empty last component: the clone's name is still
    // "repo" and its parent still "/p".
    QTest::newRow("trailing slash on the clone") << "/p/repo/"
                                                 << "x/y/z"
                                                 << "/p/.brindlecot-worktrees/repo/x-y-z";
    // The path has to be cleaned to /p/repo before it is split; otherwise "." would be taken for
    // the clone's name.
    QTest::newRow("dot steps in the clone path") << "/p/other/../repo/."
                                                 << "topic"
                                                 << "/p/.brindlecot-worktrees/repo/topic";
}

void EditorWorktreeTest::layoutReplacesOnlySlashes() {
    QFETCH(QString, directory);
    QFETCH(QString, branch);
    QFETCH(QString, path);
    QCOMPARE(EditorWorktree::worktreePath(directory, branch), path);
}

// The rows carry no expected result, since the installed git gives it. A name to be covered only
// needs adding to the list, whether git accepts it or not.
void EditorWorktreeTest::branchNamesFollowGit_data() {
    QTest::addColumn<QString>("branch");
    const char* names[] = {"feature/login",
                           "función/ñandú-ü",
                           "a/-b",
                           "release/2.0",
                           "x.y",
                           "with space",
                           "-leading",
                           "--upload-pack=touch",
                           "..",
                           "a..b",
                           "../escape",
                           "a/../../escape",
                           "/absolute",
                           "trailing/",
                           "double//slash",
                           ".hidden",
                           "a/.hidden",
                           "x.lock",
                           "a/x.lock/b",
                           "ends.",
                           "tilde~1",
                           "caret^",
                           "colon:x",
                           "question?",
                           "star*",
                           "bracket[",
                           "back\\slash",
                           "at@{u}",
                           "tab\there",
                           "del\x7f",
                           "plain@at",
                           "ünïcødé",
                           "emoji😀"};
    for (const char* name : names)
        QTest::newRow(name) << QString::fromUtf8(name);
}

void EditorWorktreeTest::branchNamesFollowGit() {
    QFETCH(QString, branch);
    bool gitAccepts = false;
    // Only the exit status matters here. The comparison below works both ways: a name that git
    // accepts must not be refused, and one that git refuses must not get through.
    runGit({QStringLiteral("check-ref-format"), QStringLiteral("--branch"), branch}, &gitAccepts);
    QCOMPARE(EditorWorktree::isAcceptableBranchName(branch), gitAccepts);
}

// The second column chooses between the two ways to create a worktree: from a branch the clone
// already has, or from one that only the origin has and that must be created locally.
void EditorWorktreeTest::createsWorktreeForABranch_data() {
    QTest::addColumn<QString>("branch");
    QTest::addColumn<bool>("localBranchFirst");
    QTest::addColumn<QString>("folder");

    QTest::newRow("local branch") << "topic" << true << "topic";
    QTest::newRow("local branch with slashes") << "feature/login" << true << "feature-login";
    QTest::newRow("only on origin") << "feature/login" << false << "feature-login";
    QTest::newRow("unicode, only on origin") << "función/ñandú-ü" << false << "función-ñandú-ü";
    // The slash becomes a dash and the dash of the name itself stays, hence the two dashes in a
    // row.
    QTest::newRow("dash after a slash") << "release/2.0/-hotfix" << false << "release-2.0--hotfix";
}

void EditorWorktreeTest::createsWorktreeForABranch() {
    QFETCH(QString, branch);
    QFETCH(bool, localBranchFirst);
    QFETCH(QString, folder);

    // With the local branch in place show-ref exits with 0 and the add command takes the branch as
    // it is. Without it show-ref exits with 1 and the add command creates the branch from origin.
    if (localBranchFirst) {
        bool ok = false;
        runGit({QStringLiteral("-C"), m_clone, QStringLiteral("branch"), branch}, &ok);
        QVERIFY(ok);
    }
    QStringList progress;
    QString error;
    const QString worktree = prepare(branch, &progress, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString expected =
        m_root->filePath(QStringLiteral("projects/.brindlecot-worktrees/repo/")) + folder;
    QCOMPARE(worktree, expected);
    // Asks git inside the new folder, because the right path alone does not prove the right
    // branch. A detached HEAD would print nothing and fail the comparison.
    QCOMPARE(QString::fromUtf8(runGit({QStringLiteral("-C"), worktree, QStringLiteral("branch"),
                                       QStringLiteral("--show-current")}))
                 .trimmed(),
             branch);
    QCOMPARE(progress, (QStringList{QStringLiteral("Fetching origin…"),
                                    QStringLiteral("Looking for an existing worktree…"),
                                    QStringLiteral("Checking the local branch…"),
                                    QStringLiteral("Creating the worktree…")}));

    const QString clone = m_clone;
    // Written out in full so that a change of order or of a single option shows. The full name
    // refs/heads/ keeps show-ref from matching a tag or a remote branch.
    QList<QStringList> expectedCommands{
        {git, "-C", clone, "fetch", "origin"},
        {git, "-C", clone, "worktree", "list", "--porcelain", "-z"},
        {git, "-C", clone, "show-ref", "--verify", "--quiet", "refs/heads/" + branch},
    };
    // The "--" ends the options, so what follows is read as a path and a start point. In the
    // second form the new branch's name stands before it because it is the value of -b.
    if (localBranchFirst)
        expectedCommands.append({git, "-C", clone, "worktree", "add", "--", expected, branch});
    else
        expectedCommands.append({git, "-C", clone, "worktree", "add", "-b", branch, "--", expected,
                                 "origin/" + branch});
    QCOMPARE(m_runner->commands, expectedCommands);

    // A second request finds the worktree it made, after fetching again.
    m_runner->commands.clear();
    QCOMPARE(prepare(branch, &progress), expected);
    QCOMPARE(progress, (QStringList{QStringLiteral("Fetching origin…"),
                                    QStringLiteral("Looking for an existing worktree…")}));
    // The fetch and the list; show-ref and the add command must not run again.
    QCOMPARE(m_runner->commands.size(), 2);
}

// Git lists the clone itself along with its added worktrees, so a branch checked out in the clone
// has to give the clone's own path.
void EditorWorktreeTest::reusesTheWorktreeThatHasTheBranch_data() {
    QTest::addColumn<QString>("branch");
    QTest::addColumn<bool>("inOwnWorktree");

    QTest::newRow("checked out in the clone itself") << "main" << false;
    QTest::newRow("checked out in a worktree elsewhere") << "feature/login" << true;
}

void EditorWorktreeTest::reusesTheWorktreeThatHasTheBranch() {
    QFETCH(QString, branch);
    QFETCH(bool, inOwnWorktree);

    QString expected = m_clone;
    if (inOwnWorktree) {
        // The space in the folder's name checks that the path is read to the end of its entry and
        // not cut at the first blank.
        expected = m_root->filePath(QStringLiteral("elsewhere/my worktree"));
        bool ok = false;
        // The clone was made before the branches were published, so origin/feature/login does not
        // exist in it until this fetch.
        runGit({QStringLiteral("-C"), m_clone, QStringLiteral("fetch"), QStringLiteral("--quiet"),
                QStringLiteral("origin")},
               &ok);
        QVERIFY(ok);
        runGit({QStringLiteral("-C"), m_clone, QStringLiteral("worktree"), QStringLiteral("add"),
                QStringLiteral("-b"), branch, expected, QStringLiteral("origin/") + branch},
               &ok);
        QVERIFY(ok);
    }
    QStringList progress;
    QString error;
    QCOMPARE(prepare(branch, &progress, &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(progress.size(), 2);
    // Reuse must leave no trace: not even the empty parent folder for worktrees may appear.
    QVERIFY(!QFileInfo::exists(m_root->filePath(QStringLiteral("projects/.brindlecot-worktrees"))));
}

// Only feature/login-v2 has a worktree at first. Comparing just the start of the branch line would
// return that one for feature/login and open the wrong branch.
void EditorWorktreeTest::aNameThatOnlyStartsLikeTheBranchDoesNotMatch() {
    const QString longer = m_root->filePath(QStringLiteral("elsewhere/v2"));
    bool ok = false;
    runGit({QStringLiteral("-C"), m_clone, QStringLiteral("fetch"), QStringLiteral("--quiet"),
            QStringLiteral("origin")},
           &ok);
    runGit({QStringLiteral("-C"), m_clone, QStringLiteral("worktree"), QStringLiteral("add"),
            QStringLiteral("-b"), QStringLiteral("feature/login-v2"), longer,
            QStringLiteral("origin/feature/login-v2")},
           &ok);
    // The add command needs the remote branch that the fetch brings, so its success covers both
    // commands.
    QVERIFY(ok);

    QString error;
    const QString worktree = prepare(QStringLiteral("feature/login"), nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(worktree,
             m_root->filePath(QStringLiteral("projects/.brindlecot-worktrees/repo/feature-login")));
    // The longer name must still lead to its own folder now that both worktrees are in the list.
    QCOMPARE(prepare(QStringLiteral("feature/login-v2")), longer);
}

// The branch is neither in the clone nor on the origin, so the fetch, the list and show-ref go
// through and only the add command, which starts from origin/only-in-a-fork, can fail.
void EditorWorktreeTest::forkBranchFailsAtCreation() {
    QStringList progress;
    QString error;
    QCOMPARE(prepare(QStringLiteral("only-in-a-fork"), &progress, &error), QString());
    // The exit code and most of git's wording are left open. The checks below ask only that git's
    // own output follows the first line and names the ref it could not find.
    QVERIFY2(error.startsWith(QStringLiteral("Creating the worktree failed (exit ")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral(").\n")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("origin/only-in-a-fork")), qPrintable(error));
    QCOMPARE(progress.last(), QStringLiteral("Creating the worktree…"));
}

// Both names map to the folder a-b. The second request finds no worktree with its branch, because
// the list is searched by branch and not by folder, so it goes on to the add command and git
// refuses the folder in use.
void EditorWorktreeTest::slashAndDashNamesCollide() {
    QString error;
    const QString first = prepare(QStringLiteral("a/b"), nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(first, m_root->filePath(QStringLiteral("projects/.brindlecot-worktrees/repo/a-b")));

    QCOMPARE(prepare(QStringLiteral("a-b"), nullptr, &error), QString());
    QVERIFY2(error.startsWith(QStringLiteral("Creating the worktree failed (exit ")),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("already exists")), qPrintable(error));
}

void EditorWorktreeTest::emptyBranchFailsBeforeAnything() {
    // The entry put in beforehand shows that the helper really replaced the list: an empty list
    // afterwards means that no progress was reported, not that the list was never written.
    QStringList progress{QStringLiteral("sentinel")};
    QString error;
    prepare(QString(), &progress, &error);
    QCOMPARE(error, QStringLiteral("The pull request has no head branch."));
    QVERIFY(progress.isEmpty());
    QVERIFY(m_runner->commands.isEmpty());
}

// Each name could be taken for an option, for a path out of the worktrees folder or for something
// other than a branch, or breaks git's rules for names. All must be refused with the same message.
void EditorWorktreeTest::hostileNamesRunNothingAndCreateNothing_data() {
    QTest::addColumn<QString>("branch");
    QTest::newRow("leading dash") << "-b";
    QTest::newRow("an option with a value") << "--upload-pack=touch pwned";
    QTest::newRow("help option") << "--help";
    QTest::newRow("parent folder") << "..";
    QTest::newRow("climbing out") << "../../escape";
    QTest::newRow("climbing out after a component") << "x/../../../escape";
    QTest::newRow("absolute") << "/tmp/escape";
    QTest::newRow("space") << "with space";
    QTest::newRow("line break") << "line\nbreak";
    QTest::newRow("HEAD") << "HEAD";
    QTest::newRow("reflog syntax") << "main@{1}";
    QTest::newRow("lock suffix") << "x.lock";
    QTest::newRow("at sign alone, git's HEAD") << "@";
}

void EditorWorktreeTest::hostileNamesRunNothingAndCreateNothing() {
    QFETCH(QString, branch);
    // Taken after init, so the comparison at the end shows any file or folder that the call added
    // or removed.
    const QSet<QString> before = treeBelow(m_root->path());
    QStringList progress;
    QString error;
    QCOMPARE(prepare(branch, &progress, &error), QString());
    QCOMPARE(error,
             QStringLiteral("The head branch \"%1\" is not a valid branch name.").arg(branch));
    QVERIFY(progress.isEmpty());
    QVERIFY(m_runner->commands.isEmpty());
    QCOMPARE(treeBelow(m_root->path()), before);
    // This path lies outside the temporary folder, where the comparison above cannot see it.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/escape")));
}

// Each row turns one step of the path to feature/login's worktree into a symlink, from the top
// folder down to the worktree itself.
void EditorWorktreeTest::symlinkOnTheWayToTheWorktreeIsRefused_data() {
    QTest::addColumn<QString>("link");  // below the projects folder
    QTest::addColumn<bool>("dangling"); // the link's target does not exist

    QTest::newRow("worktrees folder") << ".brindlecot-worktrees" << false;
    QTest::newRow("the clone's folder in it") << ".brindlecot-worktrees/repo" << false;
    QTest::newRow("the worktree itself") << ".brindlecot-worktrees/repo/feature-login" << false;
    QTest::newRow("the worktree itself, dangling")
        << ".brindlecot-worktrees/repo/feature-login" << true;
}

void EditorWorktreeTest::symlinkOnTheWayToTheWorktreeIsRefused() {
    QFETCH(QString, link);
    QFETCH(bool, dangling);
    const QString projects = m_root->filePath(QStringLiteral("projects"));
    const QString outside = m_root->filePath(QStringLiteral("outside"));
    // A dangling link looks absent to a plain test for existence, which follows links. That row
    // makes sure the link itself is noticed.
    if (!dangling)
        QVERIFY(QDir().mkpath(outside));
    const QString linkPath = projects + QLatin1Char('/') + link;
    // Makes the folders above the link as real ones, so that the link is the only thing in the
    // path that can cause the refusal.
    QVERIFY(QDir().mkpath(QFileInfo(linkPath).path()));
    QVERIFY(QFile::link(outside, linkPath));

    QStringList progress;
    QString error;
    QCOMPARE(prepare(QStringLiteral("feature/login"), &progress, &error), QString());
    // The message names the whole worktree path whichever step is the link, and the projects
    // folder fills both places. No command was recorded, so the refusal comes before the fetch.
    QCOMPARE(error,
             QStringLiteral("The worktree folder %1/.brindlecot-worktrees/repo/feature-login "
                            "leads outside %1.")
                 .arg(projects));
    QVERIFY(progress.isEmpty());
    QVERIFY(m_runner->commands.isEmpty());
    // Nothing may arrive behind the link: a missing target must not be created, and an existing
    // one must stay empty.
    if (dangling)
        QVERIFY(!QFileInfo::exists(outside));
    else
        QCOMPARE(treeBelow(outside), QSet<QString>());
}

void EditorWorktreeTest::symlinkAboveTheCloneIsFollowed() {
    // A projects folder reached through a symlink (say ~/src pointing to another disk) keeps
    // its worktrees beside the clone, on the path it was given.
    const QString linkedProjects = m_root->filePath(QStringLiteral("linked-projects"));
    QVERIFY(QFile::link(m_root->filePath(QStringLiteral("projects")), linkedProjects));
    // Only the path above the clone goes through a link here. The links refused in the test before
    // lie below the projects folder.
    m_clone = linkedProjects + QStringLiteral("/repo");
    QString error;
    const QString worktree = prepare(QStringLiteral("feature/login"), nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(worktree,
             linkedProjects + QStringLiteral("/.brindlecot-worktrees/repo/feature-login"));
    // Looks at the same worktree by its real path, which proves that it was created beside the
    // real clone.
    QVERIFY(QFileInfo(m_root->filePath(
                          QStringLiteral("projects/.brindlecot-worktrees/repo/feature-login")))
                .isDir());
}

// Git cannot change to a folder that does not exist and exits with 128. The failed fetch must end
// the work, so one progress text and one command are all there is.
void EditorWorktreeTest::missingCloneFailsAtFetch() {
    m_clone = m_root->filePath(QStringLiteral("projects/missing"));
    QStringList progress;
    QString error;
    QCOMPARE(prepare(QStringLiteral("topic"), &progress, &error), QString());
    QVERIFY2(error.startsWith(QStringLiteral("Fetching origin failed (exit 128).\n")),
             qPrintable(error));
    QCOMPARE(progress, QStringList{QStringLiteral("Fetching origin…")});
    QCOMPARE(m_runner->commands.size(), 1);
}

// The command count tells how far prepare gets: 2 when the list has the branch, 3 when show-ref
// fails, 4 when a worktree is added.
void EditorWorktreeTest::readsTheListAndShowRefStatus_data() {
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<int>("showRefStatus"); // -1: no show-ref expected
    QTest::addColumn<QString>("worktree");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("commandCount");

    const QString created = QStringLiteral("/p/.brindlecot-worktrees/repo/topic");
    // The branch line in the second record has no worktree line before it. If the path of the
    // first record were kept, /p/repo would be returned although it has main checked out.
    QTest::newRow("the end of a record forgets its path")
        << porcelain({"worktree /p/repo", "HEAD 1111", "branch refs/heads/main", "",
                      "branch refs/heads/topic", ""})
        << 0 << created << QString() << 4;
    // The HEAD and locked lines stand between the path and the branch, and must be passed over
    // without losing /p/mine.
    QTest::newRow("other lines keep the path")
        << porcelain({"worktree /p/repo", "HEAD 1111", "branch refs/heads/main", "",
                      "worktree /p/mine", "HEAD 2222", "locked", "branch refs/heads/topic", ""})
        << -1 << QStringLiteral("/p/mine") << QString() << 2;
    QTest::newRow("invalid bytes are replaced")
        << porcelain({"worktree /p/caf\xff", "branch refs/heads/topic", ""}) << -1
        << QStringLiteral("/p/caf\uFFFD") << QString() << 2;
    // "topical" only begins with "topic", so there is no match. Status 1 means that the branch
    // does not exist locally, which is an answer and not an error.
    QTest::newRow("no match, branch missing locally")
        << porcelain({"worktree /p/repo", "branch refs/heads/topical", ""}) << 1 << created
        << QString() << 4;
    // A status above 1 is a real failure and must not be taken for a missing branch, so no
    // worktree is added.
    QTest::newRow("show-ref fails otherwise")
        << porcelain({"worktree /p/repo", "branch refs/heads/main", ""}) << 128 << QString()
        << QStringLiteral("Checking the local branch failed (exit 128).\nfatal: bad object") << 3;
}

void EditorWorktreeTest::readsTheListAndShowRefStatus() {
    QFETCH(QByteArray, listing);
    QFETCH(int, showRefStatus);
    QFETCH(QString, worktree);
    QFETCH(QString, error);
    QFETCH(int, commandCount);

    const auto runner = std::make_shared<ScriptedRunner>();
    // The replies to the fetch and to the worktree list, which each row needs.
    runner->results = {CommandResult{0, {}, {}}, CommandResult{0, listing, {}}};
    // With -1 nothing more is queued. A show-ref run all the same would find the queue empty,
    // throw, and show up as an unexpected error.
    if (showRefStatus >= 0)
        runner->results.append(
            CommandResult{showRefStatus,
                          {},
                          showRefStatus > 1 ? QByteArray("fatal: bad object\n") : QByteArray()});
    // Only these two statuses lead to the add command, so only they get a fourth reply. With 128
    // the queue ends at show-ref.
    if (showRefStatus == 0 || showRefStatus == 1)
        runner->results.append(CommandResult{0, {}, {}});

    auto outcome = startTask(EditorWorktree::prepare(
        QStringLiteral("/p/repo"), QStringLiteral("topic"), runner, [](QString) {},
        std::stop_token()));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 30'000);
    QCOMPARE(outcome->value.value_or(QString()), worktree);
    QCOMPARE(outcome->errorText(), error);
    QCOMPARE(runner->commands.size(), commandCount);
    if (commandCount == 4) {
        const QString created = QStringLiteral("/p/.brindlecot-worktrees/repo/topic");
        // Status 0 adds the existing branch; status 1 creates it with -b from origin/topic.
        const QStringList add =
            showRefStatus == 0
                ? QStringList{git, "-C", "/p/repo", "worktree", "add", "--", created, "topic"}
                : QStringList{git,  "-C",    "/p/repo", "worktree", "add",
                              "-b", "topic", "--",      created,    "origin/topic"};
        QCOMPARE(runner->commands.last(), add);
    }
}

void EditorWorktreeTest::runnerErrorsPassThroughUnchanged() {
    // No replies are queued, so the first command, the fetch, already throws.
    const auto runner = std::make_shared<ScriptedRunner>();
    QStringList progress;
    auto outcome = startTask(EditorWorktree::prepare(
        QStringLiteral("/p/repo"), QStringLiteral("topic"), runner,
        [&progress](QString text) { progress.append(text); }, std::stop_token()));
    QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 30'000);
    // The type must survive as well as the text. A launch error wrapped in an
    // ExternalNavigationError would give nothing here.
    QVERIFY(outcome->errorAs<CommandLaunchError>());
    QCOMPARE(outcome->errorText(), QStringLiteral("Could not start /usr/bin/git (no such file)."));
    QCOMPARE(runner->commands.size(), 1);
    QCOMPARE(progress, QStringList{QStringLiteral("Fetching origin…")});
}

// Starts a QCoreApplication, which gives the coroutines an event loop without needing a display.
// The .moc file is included below because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(EditorWorktreeTest)

#include "tst_editor_worktree.moc"
