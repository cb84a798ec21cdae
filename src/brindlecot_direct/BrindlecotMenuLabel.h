#pragma once

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;
class SystemColorScheme;

/// The tray item's face: the bundle's "git-pull-request" icon drawn as a template, in a colour
/// that reads on the panel (light on a dark desktop colour scheme, dark on a light one),
/// redrawn when the scheme changes, and the name "Brindlecot" that assistive technology and
/// the panel's tooltip give it.
class BrindlecotMenuLabel : public QObject {
    Q_OBJECT

public:
    /// Dresses `trayIcon` now and whenever `colorScheme` changes; neither is owned.
    BrindlecotMenuLabel(QSystemTrayIcon* trayIcon, SystemColorScheme* colorScheme,
                        QObject* parent = nullptr);

    static QString accessibleName() { return QStringLiteral("Brindlecot"); }
    static QString iconName() { return QStringLiteral("git-pull-request"); }
    /// The template's colour for a panel of the given scheme.
    static QColor tint(bool darkScheme);
    /// The icon, drawn at any size; it offers the sizes that panels ask for (16 points is the
    /// design size).
    static QIcon icon(bool darkScheme);

private:
    void apply();

    QSystemTrayIcon* m_trayIcon;
    SystemColorScheme* m_colorScheme;
};
