/*
 * Holds the menu's overlay state and announces changes to it. Setters ignore an equal value, so
 * repeated calls emit nothing, and they store before emitting, so slots read the new value.
 */
#include "brindlecot/ui/MenuViewState.h"

MenuViewState::MenuViewState(QObject* parent)
    : QObject(parent) {}

void MenuViewState::setShowsRepositories(bool shows) {
    if (m_showsRepositories == shows)
        return;
    m_showsRepositories = shows;
    Q_EMIT showsRepositoriesChanged();
}

void MenuViewState::setEditorProgress(std::optional<QString> progress) {
    if (m_editorProgress == progress)
        return;
    m_editorProgress = std::move(progress);
    Q_EMIT editorProgressChanged();
}

void MenuViewState::setExternalActionError(std::optional<QString> error) {
    if (m_externalActionError == error)
        return;
    m_externalActionError = std::move(error);
    Q_EMIT externalActionErrorChanged();
}

// An optional counts once it is set, even if its string is empty.
bool MenuViewState::hasOverlay() const {
    return m_showsRepositories || m_editorProgress.has_value() || m_externalActionError.has_value();
}
