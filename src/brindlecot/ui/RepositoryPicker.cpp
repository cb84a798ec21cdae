/*
 * Builds the page on which the user edits the project directory and ticks repositories. The model
 * holds the state: an edit or click calls one of its methods, and its change signals lead back to
 * syncProjectDirectory or rebuildList, which show what the model now says. rebuildList replaces
 * all rows instead of updating them, so nothing lasting may be kept in a row's widgets. The model
 * and view state are used through plain pointers without null tests, so both must be valid for as
 * long as the picker uses them.
 */
#include "brindlecot/ui/RepositoryPicker.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/EmptyStateView.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/ResourceIcon.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/Theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLabel* label(const QString& text, const QFont& font, QWidget* parent, bool secondary = false) {
    auto* made = new QLabel(text, parent);
    // Repository and owner names are shown literally; Qt's automatic format detection could
    // otherwise render markup in them.
    made->setTextFormat(Qt::PlainText);
    made->setFont(font);
    if (secondary)
        made->setForegroundRole(QPalette::PlaceholderText);
    return made;
}

/// A row whose whole area toggles its checkbox, as a checkbox label does.
class CheckRow : public QWidget {
public:
    CheckRow(QCheckBox* box, QWidget* parent)
        : QWidget(parent)
        , m_box(box) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the row does nothing, so a press can be cancelled by dragging away.
        // click() makes the box emit toggled just as a direct click on it does.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_box->click();
    }

private:
    QCheckBox* m_box;
};

} // namespace

RepositoryPicker::RepositoryPicker(PullRequestMenuModel* model, MenuViewState* viewState,
                                   QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_viewState(viewState) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(label(QStringLiteral("Repositories"),
                            TextStyles::font(AppFont::geist, TextStyle::headline), this));
    header->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), this);
    m_done->setDefault(true);
    m_done->setAutoDefault(true);
    // The picker does not hide itself; it only reports to the view state that it should no longer
    // be shown.
    connect(m_done, &QPushButton::clicked, this,
            [this] { m_viewState->setShowsRepositories(false); });
    header->addWidget(m_done);
    column->addLayout(header);
    column->addWidget(divider(this));

    auto* directory = new QVBoxLayout();
    directory->setContentsMargins(12, 12, 12, 12);
    directory->setSpacing(5);
    directory->addWidget(label(QStringLiteral("Project Directory"),
                               TextStyles::font(AppFont::geistMedium, TextStyle::caption), this));
    m_projectDirectory = new QLineEdit(this);
    m_projectDirectory->setPlaceholderText(QStringLiteral("/path/to/projects"));
    m_projectDirectory->setText(m_model->projectDirectory());
    // textEdited fires for the user's typing but not for setText, so syncProjectDirectory can fill
    // the field without writing back to the model.
    connect(m_projectDirectory, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model->setProjectDirectory(text); });
    directory->addWidget(m_projectDirectory);
    m_hint = label(QStringLiteral("Repositories open from <project directory>/<repository>."),
                   TextStyles::font(AppFont::geist, TextStyle::caption2), this, true);
    directory->addWidget(m_hint);
    column->addLayout(directory);
    column->addWidget(divider(this));

    auto* selection = new QHBoxLayout();
    selection->setContentsMargins(12, 12, 12, 12);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), this);
    // Leaves the role of a dialog's default button to Done even while this button has focus.
    m_selectAll->setAutoDefault(false);
    connect(m_selectAll, &QPushButton::clicked, this,
            [this] { m_model->selectAllRepositories(true); });
    m_selectNone = new QPushButton(QStringLiteral("Select None"), this);
    m_selectNone->setAutoDefault(false);
    connect(m_selectNone, &QPushButton::clicked, this,
            [this] { m_model->selectAllRepositories(false); });
    selection->addWidget(m_selectAll);
    selection->addWidget(m_selectNone);
    selection->addStretch(1);
    m_count = label(QString(), TextStyles::font(AppFont::geist, TextStyle::caption), this, true);
    selection->addWidget(m_count);
    column->addLayout(selection);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which goes with the horizontal bar being switched
    // off below.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(true);
    column->addWidget(m_scroll, 1);

    // A child of the scroll area but in no layout, so rebuildList and resizeEvent must set its
    // geometry by hand.
    m_empty = new EmptyStateView(QStringLiteral("No repositories"), QStringLiteral("shippingbox"),
                                 {}, m_scroll);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(m_model, &PullRequestMenuModel::repositoriesChanged, this,
            &RepositoryPicker::rebuildList);
    connect(m_model, &PullRequestMenuModel::selectedRepositoriesChanged, this,
            &RepositoryPicker::rebuildList);
    connect(m_model, &PullRequestMenuModel::projectDirectoryChanged, this,
            &RepositoryPicker::syncProjectDirectory);
    // Must follow the creation of the widgets above: setDark uses m_scroll and, through
    // rebuildList, also m_count and m_empty.
    setDark(false);
    rebuildList();
}

QList<RepositoryGroup> RepositoryPicker::repositoryGroups() const {
    return RepositoryGroups::make(m_model->repositories());
}

void RepositoryPicker::setDark(bool dark) {
    m_dark = dark;
    QPalette palette = m_scroll->palette();
    palette.setColor(QPalette::Window, Theme::cardSurface(dark));
    palette.setColor(QPalette::Base, Theme::cardSurface(dark));
    m_scroll->setPalette(palette);
    m_scroll->viewport()->setPalette(palette);
    // Icons get their tint when their row is built, so a new theme needs new rows.
    rebuildList();
}

void RepositoryPicker::syncProjectDirectory() {
    // setText moves the cursor to the end. The model's signal also arrives while the user types,
    // and writing back equal text would then pull the cursor out of the middle of the path.
    if (m_projectDirectory->text() != m_model->projectDirectory())
        m_projectDirectory->setText(m_model->projectDirectory());
}

void RepositoryPicker::refreshCount() {
    // Counts the model's selection, not the ticked boxes, so a selected name that is absent from
    // the list still counts.
    m_count->setText(QString::number(m_model->selectedRepositories().size()) +
                     QStringLiteral(" selected"));
}

QWidget* RepositoryPicker::ownerRow(const RepositoryGroup& group, bool allSelected) {
    // The box is made first because CheckRow takes it in its constructor; it then becomes the
    // row's child and is deleted with it.
    auto* box = new QCheckBox();
    auto* row = new CheckRow(box, nullptr);
    box->setParent(row);
    // Set before toggled is connected, otherwise building a ticked row would itself send a change
    // to the model.
    box->setChecked(allSelected);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(box);
    auto* owner = label(group.owner, TextStyles::font(AppFont::geistBold, TextStyle::body), row);
    layout->addWidget(owner);
    const QString hint =
        allSelected ? QStringLiteral("Unselect All") : QStringLiteral("Select All");
    layout->addWidget(label(hint, TextStyles::font(AppFont::geist, TextStyle::body), row, true));
    layout->addStretch(1);
    box->setAccessibleName(group.owner + QStringLiteral(", ") + hint);
    box->setProperty("owner", group.owner);

    QStringList names;
    for (const RepositorySummary& repository : group.repositories)
        names.append(repository.fullName);
    // The names are captured by value because `group` is gone once rebuildList ends. With 2 of 3
    // repositories selected the box starts unticked, so a click sends true and selects all three;
    // with all 3 selected it sends false and clears them.
    connect(box, &QCheckBox::toggled, this, [this, names](bool value) {
        // Rebuilding the list deletes this box: do it after the click has been handled.
        QMetaObject::invokeMethod(
            this, [this, names, value] { m_model->selectRepositories(names, value); },
            Qt::QueuedConnection);
    });
    m_checkBoxes.append(box);
    return row;
}

QWidget* RepositoryPicker::repositoryRow(const RepositorySummary& repository, bool selected) {
    auto* box = new QCheckBox();
    auto* row = new CheckRow(box, nullptr);
    box->setParent(row);
    box->setChecked(selected);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(box);

    auto* icon = new ResourceIcon(RepositoryGroups::visibilityIcon(repository), true, row);
    icon->setFixedSize(14, 14);
    icon->setTint(Theme::secondaryLabel(m_dark));
    icon->setAccessibleName(RepositoryGroups::visibilityLabel(repository));
    layout->addWidget(icon);
    layout->addWidget(
        label(repository.fullName, TextStyles::font(AppFont::geistBold, TextStyle::body), row));
    QString accessible =
        RepositoryGroups::visibilityLabel(repository) + QStringLiteral(", ") + repository.fullName;
    if (repository.language) {
        layout->addWidget(label(*repository.language,
                                TextStyles::font(AppFont::geist, TextStyle::body), row, true));
        accessible += QStringLiteral(", ") + *repository.language;
    }
    layout->addStretch(1);
    // Read as one element: visibility, name and language.
    box->setAccessibleName(accessible);
    box->setProperty("fullName", repository.fullName);

    const QString fullName = repository.fullName;
    // Queued for the same reason as in ownerRow: the model's signal rebuilds the list and deletes
    // this box. The new tick is ignored, since the model flips its own entry for the name.
    connect(box, &QCheckBox::toggled, this, [this, fullName](bool) {
        QMetaObject::invokeMethod(
            this, [this, fullName] { m_model->toggleRepository(fullName); }, Qt::QueuedConnection);
    });
    m_checkBoxes.append(box);
    return row;
}

// Builds a complete new list from the model, swaps it in and puts the scroll position back. It
// runs on each repository or selection change and on setDark.
void RepositoryPicker::rebuildList() {
    refreshCount();
    // setWidget below deletes the old boxes, so their pointers are dropped here; ownerRow and
    // repositoryRow fill the list again.
    m_checkBoxes.clear();
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(12, 6, 12, 6);
    list->setSpacing(0);
    const QSet<QString>& selected = m_model->selectedRepositories();
    for (const RepositoryGroup& group : repositoryGroups()) {
        // An owner with a single repository gets no owner row, as its own checkbox already does
        // the same job.
        if (group.repositories.size() >= 2) {
            const bool allSelected = std::all_of(
                group.repositories.begin(), group.repositories.end(),
                [&](const RepositorySummary& r) { return selected.contains(r.fullName); });
            list->addWidget(ownerRow(group, allSelected));
        }
        for (const RepositorySummary& repository : group.repositories)
            list->addWidget(repositoryRow(repository, selected.contains(repository.fullName)));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    list->addStretch(1);
    // Read before setWidget replaces the content, so that a click far down does not send the list
    // back to the top. setValue limits the value to the bar's range, so a shorter list stops at
    // its end.
    const int scroll = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    m_scroll->setWidget(content);
    m_listContent = content;
    if (m_scroll->verticalScrollBar())
        m_scroll->verticalScrollBar()->setValue(scroll);

    m_empty->setVisible(m_model->repositories().isEmpty());
    m_empty->setGeometry(m_scroll->rect());
    // Puts the message above the viewport, its sibling within the scroll area, which would
    // otherwise be able to cover it.
    m_empty->raise();
}

void RepositoryPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_empty->setGeometry(m_scroll->rect());
}

void RepositoryPicker::keyPressEvent(QKeyEvent* event) {
    // Gets Return or Enter when the focused child leaves the key unaccepted. Clicking Done runs
    // its connected handler, so keyboard and mouse close the page the same way; other keys go on
    // to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
