/*
 * Maps a model state, plus whether rows exist, to a description of the one view to show. The
 * switch picks a case, and a small helper for that view's kind fills in the fields it needs and
 * leaves the others at their defaults. No state is kept, so equal inputs give choices that compare
 * equal.
 */
#include "brindlecot/ui/ContentChoice.h"

namespace {

ContentChoice status(QString title, QString systemImage, QString resourceImage, bool progress) {
    ContentChoice choice;
    choice.kind = ContentChoice::Kind::status;
    choice.title = std::move(title);
    choice.systemImage = std::move(systemImage);
    choice.resourceImage = std::move(resourceImage);
    choice.progress = progress;
    return choice;
}

ContentChoice authentication(QString message, bool unavailable) {
    ContentChoice choice;
    choice.kind = ContentChoice::Kind::authentication;
    choice.message = std::move(message);
    choice.unavailable = unavailable;
    return choice;
}

ContentChoice list() {
    ContentChoice choice;
    choice.kind = ContentChoice::Kind::list;
    return choice;
}

} // namespace

ContentChoice ContentChoice::choose(const PullRequestMenuModel::State& state, bool hasRows) {
    using Kind = PullRequestMenuModel::State::Kind;
    switch (state.kind()) {
    case Kind::idle:
    case Kind::checkingAuthentication:
        return status(QStringLiteral("Checking GitHub CLI authentication…"),
                      QStringLiteral("person.badge.key"), {}, true);
    case Kind::loading:
        // Rows outrank loading: a reload with rows on hand keeps the list on screen, and the
        // spinner view appears only when there is nothing to list.
        if (!hasRows) {
            return status(QStringLiteral("Loading pull requests…"),
                          QStringLiteral("arrow.triangle.pull"),
                          QStringLiteral("brindlecot-zap-black-cutout"), true);
        }
        return list();
    case Kind::loaded:
        if (hasRows)
            return list();
        return status(QStringLiteral("No pull requests involving you were found."),
                      QStringLiteral("tray"), {}, false);
    case Kind::failed:
        return status(state.message(), QStringLiteral("exclamationmark.triangle"), {}, false);
    case Kind::signedOut:
        return authentication(state.message(), false);
    case Kind::unavailable:
        return authentication(state.message(), true);
    }
    // Catches any kind the switch does not handle, so that each path returns a value.
    return list();
}
