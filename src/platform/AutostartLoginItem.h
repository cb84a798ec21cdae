#pragma once

#include "platform/LoginItem.h"

#include <QString>

/// The login item as an XDG autostart entry that starts the running executable.
///
/// The entry is ours when it has our file name; it is enabled unless the desktop disabled it
/// (`Hidden=true` or `X-GNOME-Autostart-enabled=false`). The statuses requiresApproval and
/// notFound never occur here.
class AutostartLoginItem : public LoginItem {
public:
    /// $XDG_CONFIG_HOME/autostart/app.brindlecot.Brindlecot.desktop, starting this process's
    /// own executable.
    AutostartLoginItem();
    /// An entry at `entryPath` that starts `executablePath` (an absolute path).
    AutostartLoginItem(const QString& entryPath, const QString& executablePath);

    static QString defaultEntryPath();
    QString entryPath() const;

    /// `path` as one argument of an Exec line, quoted and escaped as the Desktop Entry rules say.
    static QString execArgument(const QString& path);
    /// The whole entry that registerItem() writes.
    QByteArray entryContent() const;

    Status status() const override;
    void registerItem() override;
    void unregisterItem() override;

private:
    QString m_entryPath;
    QString m_executablePath;
};
