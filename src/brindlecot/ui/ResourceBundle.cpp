#include "brindlecot/ui/ResourceBundle.h"

#include <QDir>
#include <QFileInfo>

ResourceBundle::ResourceBundle(QString path)
    : m_path(std::move(path)) {}

QString ResourceBundle::folderName() {
    return QStringLiteral("Brindlecot_Brindlecot.bundle");
}

std::optional<QString> ResourceBundle::resourcePath(const QString& name, const QString& extension,
                                                    const QString& subdirectory) const {
    QDir folder(m_path);
    if (!subdirectory.isEmpty() && !folder.cd(subdirectory))
        return std::nullopt;
    const QFileInfo file(folder.filePath(name + QLatin1Char('.') + extension));
    if (!file.isFile())
        return std::nullopt;
    return file.absoluteFilePath();
}

QStringList ResourceBundle::resourcePaths(const QString& extension,
                                          const QString& subdirectory) const {
    QDir folder(m_path);
    if (!subdirectory.isEmpty() && !folder.cd(subdirectory))
        return {};
    QStringList paths;
    const auto entries =
        folder.entryInfoList({QStringLiteral("*.") + extension}, QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries)
        paths.append(entry.absoluteFilePath());
    return paths;
}
