/*
 * Builds the panel of repository checkboxes and keeps it in step with the model in both
 * directions. A click or keystroke goes to PullRequestMenuModel, and the model's change signals
 * run rebuildList(), syncSelection() or syncProjectDirectory(), which bring the widgets up to
 * date. m_entries links the two directions: rebuildList() fills it through ownerRow() and
 * repositoryRow(), and syncSelection() walks it to set the boxes. A box set from the model needs
 * its signals blocked, or it would write back to the model.
 */
#include "brindlecot/ui/RepositoryPicker.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/EmptyStateView.h"
#include "brindlecot/ui/MenuViewState.h"
#include "brindlecot/ui/ResourceIcon.h"
#include "brindlecot/ui/ScrollIndicator.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/Theme.h"
#include "brindlecot/ui/ThemeStyle.h"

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

#include <algorithm>
#include <optional>

namespace {

// A plain frame line is drawn in the foreground role's colour, so it follows the palette without a
// colour being set here.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Plain text is forced because Qt's automatic detection could take angle brackets, as in the
// hint's "<project directory>", for markup and swallow them.
QLabel* label(const QString& text, const QFont& font, QWidget* parent, bool secondary = false) {
    auto* made = new QLabel(text, parent);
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
        // A press on a label ends up here because labels ignore the mouse, while a click on the
        // box itself is consumed by the box and so toggles once. The rectangle test lets the user
        // cancel by dragging off the row before releasing.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_box->click();
    }

private:
    QCheckBox* m_box;
};

} // namespace

// Both pointers are kept unowned and used without a null check, so they must be valid and outlast
// the panel.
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
    // Outside a dialog an auto-default button stops being the default once it loses focus.
    m_done->setAutoDefault(false);
    ThemeStyle::apply(m_done);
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
    ThemeStyle::apply(m_projectDirectory);
    // textEdited fires for the user's typing but not for setText(), so syncProjectDirectory() can
    // fill the field without sending the text back to the model.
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
    // The column has none, and a row inherits its column's spacing.
    selection->setSpacing(8);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), this);
    // With auto-default on, a focused button would take Enter for itself; with it off here and on
    // Select None, Enter is left to the panel's own handling.
    m_selectAll->setAutoDefault(false);
    connect(m_selectAll, &QPushButton::clicked, this,
            [this] { m_model->selectAllRepositories(true); });
    m_selectNone = new QPushButton(QStringLiteral("Select None"), this);
    m_selectNone->setAutoDefault(false);
    connect(m_selectNone, &QPushButton::clicked, this,
            [this] { m_model->selectAllRepositories(false); });
    ThemeStyle::apply(m_selectAll);
    ThemeStyle::apply(m_selectNone);
    selection->addWidget(m_selectAll);
    selection->addWidget(m_selectNone);
    selection->addStretch(1);
    m_count = label(QString(), TextStyles::font(AppFont::geist, TextStyle::caption), this, true);
    selection->addWidget(m_count);
    column->addLayout(selection);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(true);
    // The list's own thin indicator: it stands out from the card as a control must.
    m_scrollIndicator = new ScrollIndicator(false, this);
    m_scroll->verticalScrollBar()->setStyle(m_scrollIndicator);
    column->addWidget(m_scroll, 1);

    // The overlay lies in no layout, so rebuildList() and resizeEvent() size it by hand.
    m_empty = new EmptyStateView(QStringLiteral("No repositories"), QStringLiteral("shippingbox"),
                                 {}, m_scroll);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(m_model, &PullRequestMenuModel::repositoriesChanged, this,
            &RepositoryPicker::rebuildList);
    connect(m_model, &PullRequestMenuModel::selectedRepositoriesChanged, this,
            &RepositoryPicker::syncSelection);
    connect(m_model, &PullRequestMenuModel::projectDirectoryChanged, this,
            &RepositoryPicker::syncProjectDirectory);
    // Must come after the scroll area, its indicator and the empty state are made: setDark() and
    // the rebuildList() it calls use all three unchecked.
    setDark(false);
    rebuildList();
}

QList<RepositoryGroup> RepositoryPicker::repositoryGroups() const {
    return RepositoryGroups::make(m_model->repositories());
}

// The pointers last until the next rebuildList(), which deletes the boxes.
QList<QCheckBox*> RepositoryPicker::checkBoxes() const {
    QList<QCheckBox*> boxes;
    boxes.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        boxes.append(entry.box);
    return boxes;
}

void RepositoryPicker::setDark(bool dark) {
    m_dark = dark;
    m_scrollIndicator->setDark(dark);
    QPalette palette = m_scroll->palette();
    palette.setColor(QPalette::Window, Theme::cardSurface(dark));
    palette.setColor(QPalette::Base, Theme::cardSurface(dark));
    m_scroll->setPalette(palette);
    m_scroll->viewport()->setPalette(palette);
    // Each visibility icon gets its tint when its row is made, so a new theme needs new rows.
    rebuildList();
}

// While the user types, the model's change signal leads back here with the text already in the
// field. Setting it again would move the cursor to the end, hence the comparison.
void RepositoryPicker::syncProjectDirectory() {
    if (m_projectDirectory->text() != m_model->projectDirectory())
        m_projectDirectory->setText(m_model->projectDirectory());
}

// Counts the model's selection, not the checked boxes: with both repositories of a two-repository
// owner selected, three boxes are checked but the label adds 2.
void RepositoryPicker::refreshCount() {
    m_count->setText(QString::number(m_model->selectedRepositories().size()) +
                     QStringLiteral(" selected"));
}

// The row starts without a parent and the box unchecked with an empty hint; rebuildList() puts the
// row into the list, then syncSelection() fills in the state.
QWidget* RepositoryPicker::ownerRow(const RepositoryGroup& group) {
    auto* box = new QCheckBox();
    ThemeStyle::apply(box);
    auto* row = new CheckRow(box, nullptr);
    box->setParent(row);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(box);
    auto* owner = label(group.owner, TextStyles::font(AppFont::geistBold, TextStyle::body), row);
    layout->addWidget(owner);
    auto* hint = label(QString(), TextStyles::font(AppFont::geist, TextStyle::body), row, true);
    layout->addWidget(hint);
    layout->addStretch(1);
    box->setProperty("owner", group.owner);

    Entry entry;
    entry.box = box;
    entry.hint = hint;
    entry.owner = group.owner;
    for (const RepositorySummary& repository : group.repositories)
        entry.fullNames.append(repository.fullName);
    // The names are captured by copy, since the local entry is gone by the time the box is
    // clicked. Checking the box selects the whole group and unchecking it clears the whole group.
    connect(box, &QCheckBox::toggled, this, [this, names = entry.fullNames](bool value) {
        m_model->selectRepositories(names, value);
    });
    m_entries.append(entry);
    return row;
}

QWidget* RepositoryPicker::repositoryRow(const RepositorySummary& repository) {
    auto* box = new QCheckBox();
    ThemeStyle::apply(box);
    auto* row = new CheckRow(box, nullptr);
    box->setParent(row);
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
    // A repository without a language gets neither the label nor the last part of the name:
    // "Private, a/x" instead of "Private, a/x, C++".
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
    // The new value itself is not used: the model toggles, and the box then follows it.
    connect(box, &QCheckBox::toggled, this,
            [this, fullName](bool) { m_model->toggleRepository(fullName); });
    Entry entry;
    entry.box = box;
    entry.fullNames = {fullName};
    m_entries.append(entry);
    return row;
}

// Replaces all rows. Focus and scroll position have to be read before setWidget(), which deletes
// the old content along with its boxes.
void RepositoryPicker::rebuildList() {
    // The keyboard stays on the same repository's (or owner's) box across the rebuild.
    std::optional<QString> focused;
    for (const Entry& entry : m_entries) {
        if (entry.box->hasFocus())
            focused = entry.key();
    }
    // The entries point into the content about to be deleted, so they are dropped before the new
    // rows append theirs.
    m_entries.clear();
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(12, 6, 12, 6);
    list->setSpacing(0);
    for (const RepositoryGroup& group : repositoryGroups()) {
        // An owner with a single repository gets no owner row, as its box would do the same as the
        // repository's.
        if (group.repositories.size() >= 2)
            list->addWidget(ownerRow(group));
        for (const RepositorySummary& repository : group.repositories)
            list->addWidget(repositoryRow(repository));
    }
    list->addStretch(1);
    // setWidget() puts the scroll bar back to 0, so the value is saved here and restored
    // afterwards. The bar limits it to its range if the list has become shorter.
    const int scroll = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    m_scroll->setWidget(content);
    m_listContent = content;
    if (m_scroll->verticalScrollBar())
        m_scroll->verticalScrollBar()->setValue(scroll);
    syncSelection();
    // If the focused row no longer exists, no key matches and the focus is not restored.
    for (const Entry& entry : m_entries) {
        if (focused && entry.key() == *focused)
            entry.box->setFocus(Qt::OtherFocusReason);
    }

    m_empty->setVisible(m_model->repositories().isEmpty());
    m_empty->setGeometry(m_scroll->rect());
    m_empty->raise();
}

void RepositoryPicker::syncSelection() {
    refreshCount();
    const QSet<QString>& selected = m_model->selectedRepositories();
    for (const Entry& entry : m_entries) {
        // An owner box is checked only when its whole group is selected. With a/x selected and a/y
        // not, it stays unchecked and offers "Select All", and a click then selects both. A
        // repository entry holds one name, so the same test covers it.
        const bool checked =
            std::all_of(entry.fullNames.begin(), entry.fullNames.end(),
                        [&](const QString& name) { return selected.contains(name); });
        // The box follows the model without telling it again.
        const QSignalBlocker quiet(entry.box);
        entry.box->setChecked(checked);
        if (entry.hint != nullptr) {
            const QString hint =
                checked ? QStringLiteral("Unselect All") : QStringLiteral("Select All");
            entry.hint->setText(hint);
            entry.box->setAccessibleName(entry.owner + QStringLiteral(", ") + hint);
        }
    }
}

void RepositoryPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_empty->setGeometry(m_scroll->rect());
}

// Receives Enter when the focused child leaves it unhandled, as a line edit normally does, so
// finishing the directory also closes the panel through Done. Other keys go on to the base class.
void RepositoryPicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
