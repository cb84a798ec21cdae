#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// A folder of resources laid out as "Brindlecot_Brindlecot.bundle": icons as <name>.svg at
/// the top level, fonts as .ttf files in "Fonts" (or at the top level).
class ResourceBundle {
public:
    explicit ResourceBundle(QString path);

    static QString folderName();

    const QString& path() const { return m_path; }

    /// The file <name>.<extension> in `subdirectory` (the top level when empty); nothing when
    /// no such file exists.
    std::optional<QString> resourcePath(const QString& name, const QString& extension,
                                        const QString& subdirectory = {}) const;
    /// Every file with `extension` in `subdirectory` (the top level when empty), as absolute
    /// paths; empty when the folder is missing.
    QStringList resourcePaths(const QString& extension, const QString& subdirectory = {}) const;

private:
    QString m_path;
};
