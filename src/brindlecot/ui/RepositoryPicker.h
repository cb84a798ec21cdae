#pragma once

#include "brindlecot/ui/RepositoryGroups.h"

#include <QWidget>

class EmptyStateView;
class MenuViewState;
class PullRequestMenuModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ScrollIndicator;

/// The panel in which the user picks the watched repositories and names the folder of the
/// local clones. Keeps nothing of its own: every click and keystroke goes to the model at
/// once, and the panel follows the model's repositories, selection and project directory.
class RepositoryPicker : public QWidget {
    Q_OBJECT

public:
    RepositoryPicker(PullRequestMenuModel* model, MenuViewState* viewState,
                     QWidget* parent = nullptr);

    QList<RepositoryGroup> repositoryGroups() const;

    QPushButton* doneButton() const { return m_done; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* selectNoneButton() const { return m_selectNone; }
    QLineEdit* projectDirectoryField() const { return m_projectDirectory; }
    QLabel* countLabel() const { return m_count; }
    QLabel* hintLabel() const { return m_hint; }
    /// The empty state laid over the list, shown while there are no repositories.
    QWidget* emptyState() const { return m_empty; }
    /// The list's checkboxes, top to bottom: owner rows and repository rows. They are made
    /// anew only when the repositories change; a change of the selection updates them in place.
    QList<QCheckBox*> checkBoxes() const;

    void setDark(bool dark);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// One checkbox of the list: an owner row (with its hint and the group's full names) or a
    /// repository row.
    struct Entry {
        QCheckBox* box = nullptr;
        QLabel* hint = nullptr;
        QString owner;
        QStringList fullNames;

        /// Names the box across rebuilds (names hold no blanks).
        QString key() const {
            return hint != nullptr ? QStringLiteral("owner ") + owner
                                   : QStringLiteral("repository ") + fullNames.value(0);
        }
    };

    void rebuildList();
    void syncSelection();
    void refreshCount();
    void syncProjectDirectory();
    QWidget* ownerRow(const RepositoryGroup& group);
    QWidget* repositoryRow(const RepositorySummary& repository);

    PullRequestMenuModel* m_model;
    MenuViewState* m_viewState;
    bool m_dark = false;
    QPushButton* m_done;
    QLineEdit* m_projectDirectory;
    QLabel* m_hint;
    QPushButton* m_selectAll;
    QPushButton* m_selectNone;
    QLabel* m_count;
    QScrollArea* m_scroll;
    ScrollIndicator* m_scrollIndicator;
    QWidget* m_listContent = nullptr;
    QWidget* m_empty;
    QList<Entry> m_entries;
};
