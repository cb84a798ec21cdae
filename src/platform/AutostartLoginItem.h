#pragma once

#include "platform/LoginItem.h"

#include <QString>

/// The login item as an XDG autostart entry that starts the running executable.
///
/// The entry is ours when it has our file name. It is read as the desktops read it (GLib's
/// key-file reader): it is enabled when it is a desktop entry whose first group is
/// [Desktop Entry], of `Type=Application` with an `Exec` command, that the desktop did not
/// disable (`Hidden=true` or `X-GNOME-Autostart-enabled=false`). Anything else (garbage, no
/// group, a Boolean GLib cannot read such as `Hidden=True`) is not registered; registering
/// writes a fresh entry over it. The statuses requiresApproval and notFound never occur here.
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
