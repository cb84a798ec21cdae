#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>

class ElidedLabel;
class PullRequestMenuModel;
class QLabel;

/// The footer: the number of visible rows, "• Updated <time elapsed>" kept current while
/// the footer is shown (no timer runs while it is hidden), and one warning.
class MenuFooter : public QWidget {
    Q_OBJECT

public:
    MenuFooter(PullRequestMenuModel* model, std::function<QDateTime()> now,
               QWidget* parent = nullptr);

    static QString countText(qsizetype rows);
    /// `settingsError` before `refreshError`; empty when neither is set.
    static QString warningText(const PullRequestMenuModel& model);

    QLabel* countLabel() const { return m_count; }
    QLabel* updatedLabel() const { return m_updated; }
    ElidedLabel* warningLabel() const { return m_warning; }
    bool isTicking() const { return m_tick.isActive(); }

    void setDark(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void refreshUpdated();

    PullRequestMenuModel* m_model;
    std::function<QDateTime()> m_now;
    QLabel* m_count;
    QLabel* m_updated;
    ElidedLabel* m_warning;
    QTimer m_tick;
    bool m_dark = false;
};
