#include "brindlecot_direct/FirstPaintReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>

bool FirstPaintReport::isRequested() {
    return !qEnvironmentVariableIsEmpty("BRINDLECOT_REPORT_FIRST_PAINT");
}

FirstPaintReport::FirstPaintReport(QWidget* window, std::function<bool()> hasRows, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_hasRows(std::move(hasRows)) {
    // The rows are drawn by widgets deep inside the window: watch every paint in the process.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event) {
    if (m_reported || event->type() != QEvent::Paint || !m_window)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window || !m_hasRows())
        return false;
    m_reported = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // All dirty widgets paint in one pass; the next turn of the event loop comes after it.
    QTimer::singleShot(0, this, [] {
        std::fputs(line, stdout);
        std::fflush(stdout);
    });
    return false;
}
