// Opening a pull request in the editor from the model: the clone under the project
// directory, real git on a temporary repository with a local origin, and a stand-in `code`
// script found on PATH.

#include "ModelFixture.h"
#include "support/StandInScript.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// The part after the slash is also the folder name of the clone, so "acme/app" is looked up as
// projects/app.
const QString app = QStringLiteral("acme/app");

// True only when git started, ended within 60 seconds, did not crash and returned 0. Callers wrap
// it in QVERIFY, so a broken set-up step stops the set-up at that step.
bool git(const QString& directory, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(QStringLiteral("/usr/bin/git"), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

// Each test drives openInEditor through a fresh model, but all of them share the folder tree that
// initTestCase builds once. Worktrees, branches and the editor log therefore outlive the test that
// made them, and a test that expects none must clear them or compare with the state before its
// call.
class MenuModelEditorTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QByteArray m_path;

    QString projects() const { return m_root.filePath("projects"); }
    QString codeLog() const { return m_root.filePath("code.log"); }
    QString innerProjects() const { return m_root.filePath("outer/projects"); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        // Child processes inherit these variables, so the commit below works on a machine where
        // git has no user configured.
        qputenv("GIT_AUTHOR_NAME", "Test");
        qputenv("GIT_AUTHOR_EMAIL", "test@example.invalid");
        qputenv("GIT_COMMITTER_NAME", "Test");
        qputenv("GIT_COMMITTER_EMAIL", "test@example.invalid");
        // A local origin with a branch "topic/login", cloned as projects/app.
        const QString origin = m_root.filePath("origin.git");
        // With main as the initial branch, the HEAD of the bare repository names a branch that the
        // push below creates, and later clones check out README.
        QVERIFY(git(m_root.path(), {"init", "--quiet", "--bare", "-b", "main", origin}));
        QVERIFY(git(m_root.path(), {"clone", "--quiet", origin, m_root.filePath("seed")}));
        const QString seed = m_root.filePath("seed");
        QFile readme(seed + "/README");
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.write("hello\n");
        readme.close();
        QVERIFY(git(seed, {"add", "README"}));
        QVERIFY(git(seed, {"commit", "--quiet", "-m", "First"}));
        // One commit goes up under two names. The clones made afterwards have main checked out and
        // know topic/login only as a remote branch.
        QVERIFY(
            git(seed, {"push", "--quiet", "origin", "HEAD:main", "HEAD:refs/heads/topic/login"}));
        // The folder must exist first, because git() starts the process inside it.
        QVERIFY(QDir().mkpath(projects()));
        QVERIFY(git(projects(), {"clone", "--quiet", origin, "app"}));
        // A project directory inside a clone of its own, with a symlink to the seed clone
        // among its folders: both lie outside the project directory.
        QVERIFY(git(m_root.path(), {"clone", "--quiet", origin, "outer"}));
        QVERIFY(QDir().mkpath(innerProjects()));
        QVERIFY(QFile::link(seed, innerProjects() + "/linked"));

        // The stand-in editor records its arguments.
        const QString bin = m_root.filePath("bin");
        // The script prints one argument per line, so the log splits back into the argument list.
        // The single ">" overwrites the file, which leaves the arguments of the latest start only.
        QVERIFY(writeStandInScript(
            bin + "/code",
            QStringLiteral("printf '%s\\n' \"$@\" > '%1'\n").arg(codeLog()).toUtf8()));
        m_path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ":" + m_path);
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    void opensTheHeadBranchInAWorktree() {
        // Fails early instead of starting a real editor on the developer's machine.
        QVERIFY2(!QFile::exists("/usr/local/bin/code") && !QFile::exists("/opt/homebrew/bin/code"),
                 "an installed editor would be found before the stand-in");
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        // Blanks around the folder are trimmed where it is used.
        model->setProjectDirectory("  " + projects() + "\n");
        QStringList progress;
        // waitFor runs an event loop until the coroutine ends, so the worktree, the log and the
        // progress texts can be checked right after it. An empty result means success; otherwise
        // it holds the message.
        const std::optional<QString> result = QCoro::waitFor(
            model->openInEditor(PullRequestBuilder(app, 1).head("topic/login"),
                                [&progress](QString text) { progress.append(text); }));
        QCOMPARE(result, std::nullopt);

        // The slash of the branch name becomes a dash, so topic/login gives the single folder
        // topic-login.
        const QString worktree = projects() + "/.brindlecot-worktrees/app/topic-login";
        QVERIFY(QFileInfo(worktree + "/README").isFile());
        QFile log(codeLog());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts),
                 (QStringList{"--new-window", worktree}));
        QVERIFY(progress.contains("Fetching origin…"));
        QCOMPARE(progress.last(), QString("Opening Visual Studio Code…"));
    }

    void aMissingBranchReportsGitsFailure() {
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        model->setProjectDirectory(projects());
        // This branch was never pushed to the origin, so there is nothing to create a worktree
        // from. Only the start of the message is compared, as the exit code and text after it come
        // from git.
        const std::optional<QString> result = QCoro::waitFor(
            model->openInEditor(PullRequestBuilder(app, 2).head("only-in-a-fork"), [](QString) {}));
        QVERIFY(result);
        QVERIFY2(result->startsWith("Creating the worktree failed (exit "), qPrintable(*result));
    }

    void aRepositoryOutsideTheProjectDirectoryIsRefused_data() {
        QTest::addColumn<QString>("repository");
        QTest::addColumn<QString>("message"); // "<projects>" stands for the project directory

        // From outer/projects, ".." is the clone "outer" itself, a real repository where git would
        // succeed. The refusal therefore has to come from the name.
        QTest::newRow("parent folder") << "acme/.."
                                       << "The repository name \"acme/..\" is not valid.";
        // The project directory is no clone, but it lies within the working tree of "outer", which
        // git would find by searching upwards.
        QTest::newRow("the project directory itself")
            << "acme/."
            << "The repository name \"acme/.\" is not valid.";
        QTest::newRow("no owner") << "outer"
                                  << "The repository name \"outer\" is not valid.";
        // The name is well formed here; it is the link's target, the seed clone, that lies
        // outside.
        QTest::newRow("a symlink to a clone elsewhere")
            << "acme/linked"
            << "The repository directory <projects>/linked leads outside <projects>.";
    }
    void aRepositoryOutsideTheProjectDirectoryIsRefused() {
        QFETCH(QString, repository);
        QFETCH(QString, message);
        // An earlier test may have left a log, which would look like an editor start in the check
        // below.
        QFile::remove(codeLog());
        // Looks directly inside the three folders where a wrongly placed worktree folder would
        // appear. The name starts with a dot, so QDir lists it only with the Hidden flag. The
        // search does not descend, so the folder that a successful test leaves under projects() is
        // not counted.
        const auto worktrees = [this] {
            QStringList found;
            for (const QString& folder : {m_root.path(), m_root.filePath("outer"), innerProjects()})
                found.append(QDir(folder).entryList({".brindlecot-worktrees"},
                                                    QDir::AllEntries | QDir::Hidden));
            return found;
        };
        const auto branches = [this](const QString& clone) {
            QProcess process;
            process.start("/usr/bin/git", {"-C", clone, "branch", "--list"});
            process.waitForFinished(60000);
            return process.readAllStandardOutput();
        };
        // Taken before the call, so that a branch created in either clone shows up as a difference
        // afterwards.
        const QByteArray outerBranches = branches(m_root.filePath("outer"));
        const QByteArray seedBranches = branches(m_root.filePath("seed"));

        ModelFixture fixture;
        const auto model = fixture.makeModel();
        model->setProjectDirectory(innerProjects());
        QStringList progress;
        const std::optional<QString> result = QCoro::waitFor(
            model->openInEditor(PullRequestBuilder(repository, 3).head("topic/login"),
                                [&progress](QString text) { progress.append(text); }));
        QCOMPARE(result, std::optional<QString>(message.replace("<projects>", innerProjects())));
        // No progress text at all means that the refusal came before the first reported step, such
        // as the fetch.
        QVERIFY(progress.isEmpty());
        QVERIFY(!QFile::exists(codeLog()));
        QCOMPARE(worktrees(), QStringList());
        QCOMPARE(branches(m_root.filePath("outer")), outerBranches);
        QCOMPARE(branches(m_root.filePath("seed")), seedBranches);
    }
};

QTEST_GUILESS_MAIN(MenuModelEditorTest)
#include "tst_menu_model_editor.moc"
