#pragma once

#include "brindlecot/model/PullRequestMenuModel.h"

#include <QString>

/// What the content area shows for a model state and whether any rows exist: the first
/// matching line of the table wins.
struct ContentChoice {
    enum class Kind { status, list, authentication };

    Kind kind = Kind::status;
    QString title;         ///< status view: its title
    QString systemImage;   ///< status view: the symbol (unused with a resource image)
    QString resourceImage; ///< status view: the resource icon drawn in the symbol's place, or empty
    bool progress = false; ///< status view: spinner, no "Try Again"
    QString message;       ///< authentication view: the provider's message
    bool unavailable = false; ///< authentication view: the client is missing rather than signed out

    static ContentChoice choose(const PullRequestMenuModel::State& state, bool hasRows);

    friend bool operator==(const ContentChoice&, const ContentChoice&) = default;
};
