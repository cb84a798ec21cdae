#pragma once

#include <QObject>
#include <QString>

#include <optional>

/// The window's own state that its pieces share: whether the repository picker is shown, and
/// the editor flow's progress text and error message (each shows its card while set).
class MenuViewState : public QObject {
    Q_OBJECT

public:
    explicit MenuViewState(QObject* parent = nullptr);

    bool showsRepositories() const { return m_showsRepositories; }
    const std::optional<QString>& editorProgress() const { return m_editorProgress; }
    const std::optional<QString>& externalActionError() const { return m_externalActionError; }

    void setShowsRepositories(bool shows);
    void setEditorProgress(std::optional<QString> progress);
    void setExternalActionError(std::optional<QString> error);

    /// The main column does not respond while any overlay is up.
    bool hasOverlay() const;

Q_SIGNALS:
    void showsRepositoriesChanged();
    void editorProgressChanged();
    void externalActionErrorChanged();

private:
    bool m_showsRepositories = false;
    std::optional<QString> m_editorProgress;
    std::optional<QString> m_externalActionError;
};
