#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

/// Whether the desktop asks for dark drawing: the settings portal's colour scheme when the
/// portal answers, else the lightness of the application palette's window colour. Follows
/// the portal's change signal while it lives.
class SystemColorScheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)

public:
    explicit SystemColorScheme(QObject* parent = nullptr);

    /// The one reader that the application's views and its tray icon share, made on first use
    /// and owned by the application object; nothing when no application object exists.
    static SystemColorScheme* shared();

    bool isDark() const { return m_isDark; }

    /// The portal's "color-scheme" value: 1 prefers dark, 2 prefers light, 0 has no
    /// preference; nothing for a value of another shape.
    static std::optional<uint> colorSchemeValue(const QVariant& value);
    /// The decision for a portal value (none when the portal gave nothing usable) and the
    /// application palette.
    static bool decide(std::optional<uint> portalValue, const QColor& paletteWindow);

Q_SIGNALS:
    void isDarkChanged(bool isDark);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setDark(bool dark);
    std::optional<uint> readPortal() const;

    bool m_isDark = false;
};
