#include "brindlecot/services/EditorWorktree.h"

#include "brindlecot/services/ExternalNavigationError.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString gitExecutable = QStringLiteral("/usr/bin/git");
const QString worktreesFolder = QStringLiteral(".brindlecot-worktrees");

/// The characters git refuses anywhere in a reference name.
bool isForbiddenCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7f)
        return true;
    switch (u) {
    case u' ':
    case u'~':
    case u'^':
    case u':':
    case u'?':
    case u'*':
    case u'[':
    case u'\\':
        return true;
    default:
        return false;
    }
}

/// One "/"-separated component of a reference name, by git's rules.
bool isAcceptableComponent(QStringView component) {
    return !component.isEmpty() && !component.startsWith(u'.') && !component.endsWith(u".lock");
}

/// The clone's folder as one absolute path without "." or ".." steps, so the worktree layout
/// is computed from the folder git will actually act on.
QString normalisedDirectory(const QString& directory) {
    return QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
}

/// The new worktree folder of `branch`, or nothing when it would not lie directly inside the
/// clone's own folder under ".brindlecot-worktrees".
std::optional<QString> containedWorktreePath(const QString& directory, const QString& branch) {
    const QFileInfo clone(normalisedDirectory(directory));
    const QString cloneName = clone.fileName();
    if (cloneName.isEmpty())
        return std::nullopt;
    const QString container = QDir::cleanPath(clone.path() + QLatin1Char('/') + worktreesFolder +
                                              QLatin1Char('/') + cloneName);
    const QString folderName = QString(branch).replace(QLatin1Char('/'), QLatin1Char('-'));
    if (folderName.isEmpty() || folderName == QLatin1String(".") ||
        folderName == QLatin1String(".."))
        return std::nullopt;
    const QString path = container + QLatin1Char('/') + folderName;
    if (QDir::cleanPath(path) != path || QFileInfo(path).path() != container)
        return std::nullopt;
    return path;
}

/// Whether every folder on the way from the clone's parent folder down to the new worktree
/// that is already there is the folder its path names, so that no symlink on the way (a
/// worktrees folder, the clone's folder in it, the worktree itself) leads the worktree
/// elsewhere. What is not there yet, git creates as plain folders.
bool staysInPlace(const QString& directory, const QString& worktree) {
    const QString parent = QFileInfo(normalisedDirectory(directory)).path();
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    if (canonicalParent.isEmpty())
        return true; // with no parent folder there is nothing below it either
    QString lexical = parent;
    QString resolved = canonicalParent;
    for (const QString& step : QDir(parent).relativeFilePath(worktree).split(QLatin1Char('/'))) {
        lexical = QDir(lexical).filePath(step);
        resolved = QDir(resolved).filePath(step);
        const QFileInfo here(lexical);
        if (!here.exists() && !here.isSymLink())
            return true;
        if (here.canonicalFilePath() != resolved)
            return false;
    }
    return true;
}

std::optional<QString> existingWorktree(const QByteArray& listing, const QString& branch) {
    const QString wanted = QStringLiteral("branch refs/heads/") + branch;
    const QStringList pieces = QString::fromUtf8(listing).split(QChar(u'\0'));
    std::optional<QString> path;
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            path.reset();
        else if (piece.startsWith(QLatin1String("worktree ")))
            path = piece.mid(9);
        else if (piece == wanted && path)
            return path;
    }
    return std::nullopt;
}

} // namespace

bool EditorWorktree::isAcceptableBranchName(const QString& branch) {
    if (branch.isEmpty() || branch.startsWith(u'-') || branch == QLatin1String("HEAD"))
        return false;
    // Inside a repository git reads "@" alone as HEAD, so it would name another branch.
    if (branch == QLatin1String("@"))
        return false;
    if (branch.contains(QLatin1String("..")) || branch.contains(QLatin1String("@{")))
        return false;
    if (branch.endsWith(u'.'))
        return false;
    for (QChar c : branch) {
        if (isForbiddenCharacter(c))
            return false;
    }
    // An empty component also catches a leading or trailing "/" and "//".
    for (QStringView component : QStringView(branch).split(u'/')) {
        if (!isAcceptableComponent(component))
            return false;
    }
    return true;
}

QString EditorWorktree::worktreePath(const QString& directory, const QString& branch) {
    const QFileInfo clone(normalisedDirectory(directory));
    return clone.path() + QLatin1Char('/') + worktreesFolder + QLatin1Char('/') + clone.fileName() +
           QLatin1Char('/') + QString(branch).replace(QLatin1Char('/'), QLatin1Char('-'));
}

void EditorWorktree::check(const CommandResult& result, const QString& action) {
    if (result.status == 0)
        return;
    QString message = action + QStringLiteral(" failed (exit ") + QString::number(result.status) +
                      QStringLiteral(").");
    const QString errorText = QString::fromUtf8(result.standardError).trimmed();
    if (!errorText.isEmpty())
        message += QLatin1Char('\n') + errorText;
    throw ExternalNavigationError(message);
}

QCoro::Task<QString> EditorWorktree::prepare(QString directory, QString branch,
                                             std::shared_ptr<CommandRunning> runner,
                                             std::function<void(QString)> progress,
                                             std::stop_token stop) {
    if (branch.isEmpty())
        throw ExternalNavigationError(QStringLiteral("The pull request has no head branch."));
    // The name comes from the pull request's server: it must never reach git as an option or
    // steer the new folder out of the worktrees folder.
    const std::optional<QString> newWorktree =
        isAcceptableBranchName(branch) ? containedWorktreePath(directory, branch) : std::nullopt;
    if (!newWorktree) {
        throw ExternalNavigationError(
            QStringLiteral("The head branch \"%1\" is not a valid branch name.").arg(branch));
    }
    if (!staysInPlace(directory, *newWorktree)) {
        throw ExternalNavigationError(
            QStringLiteral("The worktree folder %1 leads outside %2.")
                .arg(*newWorktree, QFileInfo(normalisedDirectory(directory)).path()));
    }
    const QString clone = normalisedDirectory(directory);

    progress(QStringLiteral("Fetching origin…"));
    const QStringList fetch{QStringLiteral("-C"), clone, QStringLiteral("fetch"),
                            QStringLiteral("origin")};
    check(co_await runner->run(gitExecutable, fetch, stop), QStringLiteral("Fetching origin"));

    progress(QStringLiteral("Looking for an existing worktree…"));
    const QStringList list{QStringLiteral("-C"),          clone,
                           QStringLiteral("worktree"),    QStringLiteral("list"),
                           QStringLiteral("--porcelain"), QStringLiteral("-z")};
    const CommandResult listing = co_await runner->run(gitExecutable, list, stop);
    check(listing, QStringLiteral("Listing worktrees"));
    if (const std::optional<QString> found = existingWorktree(listing.standardOutput, branch))
        co_return *found;

    progress(QStringLiteral("Checking the local branch…"));
    const QStringList showRef{QStringLiteral("-C"),       clone,
                              QStringLiteral("show-ref"), QStringLiteral("--verify"),
                              QStringLiteral("--quiet"),  QStringLiteral("refs/heads/") + branch};
    const CommandResult localBranch = co_await runner->run(gitExecutable, showRef, stop);
    if (localBranch.status != 0 && localBranch.status != 1)
        check(localBranch, QStringLiteral("Checking the local branch"));
    const bool branchExists = localBranch.status == 0;

    progress(QStringLiteral("Creating the worktree…"));
    const QStringList add = branchExists ? QStringList{QStringLiteral("-C"),
                                                       clone,
                                                       QStringLiteral("worktree"),
                                                       QStringLiteral("add"),
                                                       QStringLiteral("--"),
                                                       *newWorktree,
                                                       branch}
                                         : QStringList{QStringLiteral("-C"),
                                                       clone,
                                                       QStringLiteral("worktree"),
                                                       QStringLiteral("add"),
                                                       QStringLiteral("-b"),
                                                       branch,
                                                       QStringLiteral("--"),
                                                       *newWorktree,
                                                       QStringLiteral("origin/") + branch};
    check(co_await runner->run(gitExecutable, add, stop), QStringLiteral("Creating the worktree"));
    co_return *newWorktree;
}
