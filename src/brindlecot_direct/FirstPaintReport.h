#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

/// The measuring hook of the start-up benchmark, active only when the environment variable
/// BRINDLECOT_REPORT_FIRST_PAINT is set (to anything): the application then opens its popup
/// at once and, when a paint of the popup has finished while the menu has rows, prints the
/// one line "brindlecot: first rows painted" to standard output. It does nothing else.
class FirstPaintReport : public QObject {
    Q_OBJECT

public:
    static bool isRequested();

    /// Watches `window`'s paints until the first one with rows (`hasRows` says whether there
    /// are any), then reports once and stops watching.
    FirstPaintReport(QWidget* window, std::function<bool()> hasRows, QObject* parent = nullptr);

    static constexpr const char* line = "brindlecot: first rows painted\n";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<bool()> m_hasRows;
    bool m_reported = false;
};
