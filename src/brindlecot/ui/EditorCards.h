#pragma once

#include "brindlecot/ui/CardSurface.h"

#include <memory>

class Clipboard;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class ScrollIndicator;

/// "Opening in Editor" with the current progress text and an indeterminate bar.
class EditorProgressCard : public CardSurface {
    Q_OBJECT

public:
    explicit EditorProgressCard(QWidget* parent = nullptr);

    void setProgress(const QString& text);
    QLabel* progressLabel() const { return m_text; }
    QProgressBar* progressBar() const { return m_bar; }

private:
    QLabel* m_text;
    QProgressBar* m_bar;
};

/// "Unable to Open Editor" with the message in a selectable area at most 240 points high,
/// a copy button and "OK" (also on Return), which dismisses the card.
class EditorErrorCard : public CardSurface {
    Q_OBJECT

public:
    EditorErrorCard(std::shared_ptr<Clipboard> clipboard, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    const QString& message() const { return m_message; }
    void setDark(bool dark) override;

    QToolButton* copyButton() const { return m_copy; }
    QPushButton* okButton() const { return m_ok; }
    QScrollArea* messageArea() const { return m_area; }
    QLabel* messageLabel() const { return m_label; }

    static constexpr int maximumMessageHeight = 240;

    /// The text the copy button puts on the clipboard.
    static QString copyText(const QString& message);

Q_SIGNALS:
    void dismissed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitMessageArea();

    std::shared_ptr<Clipboard> m_clipboard;
    QString m_message;
    QToolButton* m_copy;
    QScrollArea* m_area;
    ScrollIndicator* m_scrollIndicator;
    QLabel* m_label;
    QPushButton* m_ok;
};
