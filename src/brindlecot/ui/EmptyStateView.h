#pragma once

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class WrappingLabel;

/// The layout that says some content is unavailable: an icon above a title, then a
/// description, then a row of actions, all centred in the space given.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    /// The icon: a bundle icon drawn as a template when `resourceImage` is set (in the room
    /// the symbol would take), else the system symbol `systemImage`.
    EmptyStateView(const QString& title, const QString& systemImage, const QString& resourceImage,
                   QWidget* parent = nullptr);

    WrappingLabel* titleLabel() const { return m_title; }
    QWidget* icon() const { return m_icon; }
    QVBoxLayout* descriptionLayout() const { return m_description; }
    QHBoxLayout* actionsLayout() const { return m_actions; }

    static constexpr int iconSize = 36;

private:
    QWidget* m_icon;
    WrappingLabel* m_title;
    QVBoxLayout* m_description;
    QHBoxLayout* m_actions;
};
