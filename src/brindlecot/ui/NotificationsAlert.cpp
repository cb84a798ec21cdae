/*
 * Builds a message card with two buttons and turns either choice into a signal, leaving the effect
 * to whoever is connected. Mouse and keyboard take one path: keyPressEvent() clicks the matching
 * button, and the button's clicked signal is forwarded as openSettingsChosen or cancelled.
 */
#include "brindlecot/ui/NotificationsAlert.h"

#include "brindlecot/ui/TextStyle.h"
#include "brindlecot/ui/ThemeStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NotificationsAlert::NotificationsAlert(QWidget* parent)
    : CardSurface(24, parent) {
    auto* inner = new QWidget(this);
    inner->setAttribute(Qt::WA_TranslucentBackground);
    contentLayout()->addWidget(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    m_title = new QLabel(title(), inner);
    m_title->setFont(TextStyles::systemHeadline());
    column->addWidget(m_title);
    m_message = new QLabel(message(), inner);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    column->addWidget(m_message);

    auto* row = new QHBoxLayout();
    row->addStretch(1);
    m_open = new QPushButton(QStringLiteral("Open System Settings"), inner);
    // Qt routes Return to a default button only inside a dialog; here keyPressEvent() does that
    // work.
    m_open->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), inner);
    ThemeStyle::apply(m_open);
    ThemeStyle::apply(m_cancel);
    row->addWidget(m_open);
    row->addWidget(m_cancel);
    column->addLayout(row);

    connect(m_open, &QPushButton::clicked, this, &NotificationsAlert::openSettingsChosen);
    connect(m_cancel, &QPushButton::clicked, this, &NotificationsAlert::cancelled);
}

// Using click() keeps a disabled button inert for its key as well. Keys other than Return, Enter
// and Escape go on to the base class.
void NotificationsAlert::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_open->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_cancel->click();
        return;
    }
    CardSurface::keyPressEvent(event);
}
