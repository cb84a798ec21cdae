/*
 * Keeps the row count, the time since the last refresh and one warning in step with the model.
 * Each connected model signal runs refresh, which rewrites the labels and ends in refreshUpdated.
 * That method also arms a single-shot timer for the moment its text next changes, and the timer
 * calls it again, so the chain sustains itself while the footer is visible. Hiding breaks the
 * chain and showing restarts it.
 */
#include "brindlecot/ui/MenuFooter.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/ElidedLabel.h"
#include "brindlecot/ui/RelativeTimeText.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/Theme.h"
#include "brindlecot/ui/WindowShape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

MenuFooter::MenuFooter(PullRequestMenuModel* model, std::function<QDateTime()> now, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_now(std::move(now)) {
    setFixedHeight(38);
    setFont(TextStyles::font(AppFont::geist, TextStyle::caption));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    m_count = new QLabel(this);
    m_updated = new QLabel(this);
    m_warning = new ElidedLabel(this);
    row->addWidget(m_count);
    row->addWidget(m_updated);
    // The spacer takes what the warning leaves: the warning keeps its whole width while it
    // fits, and only a longer one shrinks (and is cut) to the free width.
    row->addStretch(1);
    row->addWidget(m_warning);

    m_tick.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, &MenuFooter::refreshUpdated);
    connect(m_model, &PullRequestMenuModel::rowsChanged, this, &MenuFooter::refresh);
    connect(m_model, &PullRequestMenuModel::lastRefreshedChanged, this, &MenuFooter::refresh);
    connect(m_model, &PullRequestMenuModel::settingsErrorChanged, this, &MenuFooter::refresh);
    connect(m_model, &PullRequestMenuModel::refreshErrorChanged, this, &MenuFooter::refresh);
    // Comes last because it needs all three labels: it colours them and, through refresh, gives
    // them their first text.
    setDark(false);
}

QString MenuFooter::countText(qsizetype rows) {
    // Gives "0 pull requests", "1 pull request" and "2 pull requests".
    return QString::number(rows) + QStringLiteral(" pull request") +
           (rows == 1 ? QString() : QStringLiteral("s"));
}

QString MenuFooter::warningText(const PullRequestMenuModel& model) {
    if (model.settingsError())
        return *model.settingsError();
    if (model.refreshError())
        return *model.refreshError();
    return {};
}

void MenuFooter::setDark(bool dark) {
    m_dark = dark;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryLabel(dark));
    m_count->setPalette(palette);
    QPalette tertiary = palette;
    tertiary.setColor(QPalette::WindowText, Theme::tertiaryLabel(dark));
    m_updated->setPalette(tertiary);
    QPalette orange = palette;
    orange.setColor(QPalette::WindowText, Theme::orange());
    m_warning->setPalette(orange);
    refresh();
}

void MenuFooter::refresh() {
    m_count->setText(countText(m_model->rows().size()));
    const QString warning = warningText(*m_model);
    m_warning->setText(warning);
    // The label may cut the warning short, so the tooltip carries it whole.
    m_warning->setToolTip(warning);
    m_warning->setVisible(!warning.isEmpty());
    refreshUpdated();
}

void MenuFooter::refreshUpdated() {
    const std::optional<QDateTime>& last = m_model->lastRefreshed();
    m_updated->setVisible(last.has_value());
    if (!last) {
        // With no time to show, a tick left over from an earlier one has no purpose.
        m_tick.stop();
        return;
    }
    // One clock reading serves both the text and the delay, so the tick fits the text shown.
    // Starting a timer that already runs replaces its pending tick.
    const QDateTime now = m_now();
    m_updated->setText(QStringLiteral("• Updated ") + RelativeTimeText::format(*last, now));
    // Only a shown footer keeps its time current.
    if (isVisible())
        m_tick.start(int(RelativeTimeText::millisecondsUntilChange(*last, now)));
}

void MenuFooter::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The text may have aged while hidden. Qt already reports the widget as visible here, so this
    // call also starts the timer.
    refreshUpdated();
}

void MenuFooter::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
}

void MenuFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    WindowShape::fill(painter, this, Theme::surface(m_dark));
}
