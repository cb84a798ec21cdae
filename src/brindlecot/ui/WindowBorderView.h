#pragma once

#include <QPointer>
#include <QWidget>

/// Draws the 1-point black outline along the window's rounded edge. Never takes a click.
class WindowBorderOverlayView : public QWidget {
    Q_OBJECT

public:
    explicit WindowBorderOverlayView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// An invisible host that keeps one outline on top of the window it is placed in while the
/// window is drawn dark: each update removes the current outline and, when dark and inside a
/// window, adds a fresh one covering the whole window and following its size.
class WindowBorderView : public QWidget {
    Q_OBJECT

public:
    explicit WindowBorderView(bool isDark, QWidget* parent = nullptr);

    bool isDark() const { return m_isDark; }
    void setDark(bool isDark);
    void updateWindowBorder();
    WindowBorderOverlayView* borderOverlay() const { return m_borderOverlay; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<WindowBorderOverlayView> m_borderOverlay;
    QPointer<QWidget> m_watchedWindow;
    bool m_isDark;
};
