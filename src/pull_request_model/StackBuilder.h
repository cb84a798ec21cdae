#pragma once

#include "pull_request_model/PullRequest.h"
#include "pull_request_model/PullRequestRow.h"

#include <QList>
#include <QString>

/// Stacks pull requests into display rows: a pull request whose base branch is exactly one
/// other listed pull request's head (same repository and name) is shown indented under it.
class StackBuilder {
public:
    /// Warning of a pull request whose base is the head of two or more listed records.
    static QString ambiguousBaseWarning();
    /// Warning of a pull request on a cycle of base/head links.
    static QString cyclicDependencyWarning();

    /// One row per distinct identity (of duplicates the latest `updatedAt` wins, and of
    /// equally recent ones the earliest in the input), depth-first with roots and siblings in
    /// PullRequestOrdering order. Ambiguous or cyclic links are refused: those records become
    /// top-level rows with a warning. A record whose parent is not in the input is a root.
    /// Never fails; keeps nothing between calls.
    static QList<PullRequestRow> rows(const QList<PullRequest>& pullRequests);
};
