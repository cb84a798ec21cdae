#pragma once

#include "brindlecot/ui/CardSurface.h"

class QLabel;
class QPushButton;

/// "Notifications Are Disabled", drawn inside the window (the window is a popup, which a
/// separate dialog window would close): the message and the buttons "Open System Settings"
/// (the default, also on Return) and "Cancel" (also on Escape).
class NotificationsAlert : public CardSurface {
    Q_OBJECT

public:
    explicit NotificationsAlert(QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("Notifications Are Disabled"); }
    static QString message() {
        return QStringLiteral(
            "Enable notifications for Brindlecot, then turn the notification you want on again.");
    }

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    /// The buttons in their order: "Open System Settings", then "Cancel".
    QList<QPushButton*> buttons() const { return {m_open, m_cancel}; }

Q_SIGNALS:
    void openSettingsChosen();
    void cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_open;
    QPushButton* m_cancel;
};
