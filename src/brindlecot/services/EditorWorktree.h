#pragma once

#include "github_provider/CommandResult.h"
#include "github_provider/CommandRunning.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

/// Gives every head branch its own git worktree beside the user's clone, so that opening it in
/// the editor never disturbs the user's checkout. New worktrees live in
/// `<parent of clone>/.brindlecot-worktrees/<clone folder name>/<branch with "/" as "-">`.
/// Git is always "/usr/bin/git", run with "-C <clone>" first, where <clone> is `directory` made
/// absolute and without "." or ".." steps (so the layout follows the folder git acts on).
class EditorWorktree {
public:
    EditorWorktree() = delete;

    /// Fetches origin, then returns the folder of the worktree that already has `branch` checked
    /// out (wherever it lives, the clone's own folder included), or creates one at the layout
    /// above: from the local branch when there is one, else as a new local branch from
    /// "origin/<branch>". `progress` receives "Fetching origin…", "Looking for an existing
    /// worktree…", "Checking the local branch…" and "Creating the worktree…" in turn.
    ///
    /// Throws ExternalNavigationError: "The pull request has no head branch." for an empty name,
    /// a refusal for a name that git would not accept as a branch name (or that could be read
    /// as an option or as another branch, or that would place the worktree elsewhere), a
    /// refusal when a symlink on the way to the new worktree's folder leads out of its place —
    /// all before any command — and check()'s message for a failing command. The runner's
    /// errors are rethrown unchanged. Nothing is undone on failure.
    static QCoro::Task<QString> prepare(QString directory, QString branch,
                                        std::shared_ptr<CommandRunning> runner,
                                        std::function<void(QString)> progress,
                                        std::stop_token stop);

    /// Does nothing for status 0. Otherwise throws ExternalNavigationError
    /// "<action> failed (exit <status>)." followed by "\n" and the trimmed standard error when
    /// that is not blank. The standard output is never part of the message.
    static void check(const CommandResult& result, const QString& action);

    /// Whether `branch` is a name git accepts for a new branch (its check-ref-format rules for
    /// "refs/heads/<branch>", and no leading "-"), other than "@", which git reads as HEAD.
    static bool isAcceptableBranchName(const QString& branch);

    /// Where a new worktree of `branch` goes for the clone at `directory` (the layout above).
    static QString worktreePath(const QString& directory, const QString& branch);
};
