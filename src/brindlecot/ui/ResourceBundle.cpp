/*
 * Finds files inside one folder, either a single one by name or all those with a given extension.
 * Both lookups read the disk anew on each call and keep no cache, and both answer with an empty
 * result when a folder or file is missing.
 */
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
    // A failed cd() leaves the folder where it was, so without this return the search would carry
    // on in the top level.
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
    // Compared by hand: a wildcard name filter would compile a regular expression and so load
    // the PCRE library at start-up for one suffix test.
    const auto entries = folder.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // suffix() is the part after the last dot, so `extension` comes without one: "ttf" matches
        // "A.b.TTF".
        if (entry.suffix().compare(extension, Qt::CaseInsensitive) == 0)
            paths.append(entry.absoluteFilePath());
    }
    return paths;
}
