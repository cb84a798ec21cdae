/*
 * Builds the two cards of the editor flow: one reports progress beside a busy bar, the other shows
 * an error that can be read, copied and dismissed. Both put their content in the column that
 * cardColumn adds to the card's layout. In the error card, setMessage keeps the text for the copy
 * button, shows it in the label and refits the scroll area; a resize refits it again, since a new
 * width wraps the text differently. OK and Return both end in the dismissed signal, and hiding the
 * card is left to whoever receives it.
 */
#include "brindlecot/ui/EditorCards.h"

#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/ScrollIndicator.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/ThemeStyle.h"
#include "platform/Clipboard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The left and right margins of 20 are the 40 that fitMessageArea subtracts from the card's width,
// so the two must change together.
QVBoxLayout* cardColumn(CardSurface* card) {
    auto* inner = new QWidget(card);
    inner->setAttribute(Qt::WA_TranslucentBackground);
    card->contentLayout()->addWidget(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    return column;
}

} // namespace

EditorProgressCard::EditorProgressCard(QWidget* parent)
    : CardSurface(24, parent) {
    QVBoxLayout* column = cardColumn(this);
    auto* title = new QLabel(QStringLiteral("Opening in Editor"), this);
    title->setFont(TextStyles::systemHeadline());
    column->addWidget(title);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_text);
    m_bar = new QProgressBar(this);
    // Equal minimum and maximum put a QProgressBar in its busy state, which suits a step of
    // unknown length.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);
}

void EditorProgressCard::setProgress(const QString& text) {
    m_text->setText(text);
    // The bar draws no text, so a screen reader gets the current step from its accessible name.
    m_bar->setAccessibleName(text);
}

QString EditorErrorCard::copyText(const QString& message) {
    return QStringLiteral("Unable to Open Editor\n\n") + message;
}

EditorErrorCard::EditorErrorCard(std::shared_ptr<Clipboard> clipboard, QWidget* parent)
    : CardSurface(24, parent)
    , m_clipboard(std::move(clipboard)) {
    QVBoxLayout* column = cardColumn(this);
    auto* top = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("Unable to Open Editor"), this);
    title->setFont(TextStyles::systemHeadline());
    top->addWidget(title, 0, Qt::AlignTop);
    top->addStretch(1);
    m_copy = new QToolButton(this);
    m_copy->setAutoRaise(true);
    m_copy->setIconSize(QSize(16, 16));
    m_copy->setIcon(IconPainter::symbolIcon(QStringLiteral("doc.on.doc"),
                                            palette().color(QPalette::WindowText)));
    m_copy->setToolTip(QStringLiteral("Copy error title and message"));
    m_copy->setAccessibleName(QStringLiteral("Copy error title and message"));
    // Reads m_message at the time of the click, so the copy has the latest message in full,
    // however much of it is scrolled out of view. Without a clipboard the click does nothing.
    connect(m_copy, &QToolButton::clicked, this, [this] {
        if (m_clipboard)
            m_clipboard->setText(copyText(m_message));
    });
    top->addWidget(m_copy, 0, Qt::AlignTop);
    column->addLayout(top);

    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    // The label follows the viewport's width, which makes long lines wrap; with the horizontal bar
    // off, they could not be reached otherwise.
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setAttribute(Qt::WA_TranslucentBackground);
    m_area->viewport()->setAutoFillBackground(false);
    // The list's thin indicator, which stands out from the card as a control must.
    m_scrollIndicator = new ScrollIndicator(isDark(), this);
    // QWidget::setStyle does not take ownership, so the indicator has to stay alive as long as the
    // scroll bar uses it.
    m_area->verticalScrollBar()->setStyle(m_scrollIndicator);
    // Needs no parent here: setWidget below hands the label to the scroll area.
    m_label = new QLabel();
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setAutoFillBackground(false);
    m_area->setWidget(m_label);
    // The scroll area fills its page by default; the card's surface shows through instead.
    m_label->setAutoFillBackground(false);
    column->addWidget(m_area);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    ThemeStyle::apply(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &EditorErrorCard::dismissed);
    bottom->addWidget(m_ok);
    column->addLayout(bottom);
}

void EditorErrorCard::setMessage(const QString& message) {
    m_message = message;
    m_label->setText(message);
    fitMessageArea();
}

void EditorErrorCard::setDark(bool dark) {
    CardSurface::setDark(dark);
    m_scrollIndicator->setDark(dark);
    m_area->verticalScrollBar()->update();
}

void EditorErrorCard::fitMessageArea() {
    // As tall as the wrapped message, but never more than 240: a longer one scrolls.
    const int width = qMax(50, m_area->width() > 0 ? m_area->viewport()->width()
                                                   : this->width() - 2 * outerMargin() - 40);
    const int natural = m_label->heightForWidth(width);
    // With a line height of 16, a message that wraps to 48 gets 48, one that wraps to 400 gets
    // 240, and a natural height under 16 is raised to one line.
    m_area->setFixedHeight(
        qMin(qMax(natural, m_label->fontMetrics().height()), maximumMessageHeight));
}

void EditorErrorCard::resizeEvent(QResizeEvent* event) {
    CardSurface::resizeEvent(event);
    fitMessageArea();
}

void EditorErrorCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through click() keeps the key and the button on one path: a disabled button would
        // ignore both.
        m_ok->click();
        return;
    }
    CardSurface::keyPressEvent(event);
}
