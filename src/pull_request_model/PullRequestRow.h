#pragma once

#include "pull_request_model/PullRequest.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

/// One display row: a pull request, how deep it is stacked, whether anything is stacked on
/// it, and an optional warning ("Ambiguous base branch" or "Cyclic branch dependency").
/// Identified by its pull request's id. Only StackBuilder makes real rows; it has no
/// equality of its own.
class PullRequestRow {
public:
    /// An empty row, only so that containers can hold the type.
    PullRequestRow() = default;

    const PullRequestID& id() const { return m_pullRequest.id(); }
    const PullRequest& pullRequest() const { return m_pullRequest; }
    /// 0 for the top of a stack or a lone pull request, one more per level.
    qint64 depth() const { return m_depth; }
    bool hasChildren() const { return m_hasChildren; }
    const std::optional<QString>& warning() const { return m_warning; }

private:
    friend class StackBuilder;

    PullRequestRow(PullRequest pullRequest, qint64 depth, bool hasChildren,
                   std::optional<QString> warning)
        : m_pullRequest(std::move(pullRequest))
        , m_depth(depth)
        , m_hasChildren(hasChildren)
        , m_warning(std::move(warning)) {}

    PullRequest m_pullRequest;
    qint64 m_depth = 0;
    bool m_hasChildren = false;
    std::optional<QString> m_warning;
};
