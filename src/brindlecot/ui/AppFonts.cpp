/*
 * Collects the bundle's font files and hands them to Qt's font database, guarded by a process-wide
 * flag that lets only the first call through.
 */
#include "brindlecot/ui/AppFonts.h"

#include "brindlecot/ui/AppResources.h"
#include "brindlecot/ui/ResourceBundle.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

namespace {

bool g_didRegister = false;
int g_registeredFiles = 0;

} // namespace

QStringList AppFonts::bundledFontFiles(const ResourceBundle& bundle) {
    QStringList all = bundle.resourcePaths(QStringLiteral("ttf"), QStringLiteral("Fonts"));
    all += bundle.resourcePaths(QStringLiteral("ttf"));
    QStringList unique;
    QSet<QString> seen;
    for (const QString& path : all) {
        // The same file reached twice (a link in "Fonts" to a top-level file) counts once.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // canonicalFilePath() is empty for a path that does not exist, such as a dangling link.
        // The path itself then serves as the key, so that different missing files do not count as
        // one.
        const QString key = canonical.isEmpty() ? path : canonical;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        unique.append(path);
    }
    return unique;
}

void AppFonts::registerBundledFonts() {
    if (g_didRegister)
        return;
    // Set before the loop, so a font that fails to load is not tried again.
    g_didRegister = true;
    for (const QString& path : bundledFontFiles(AppResources::bundle())) {
        QFontDatabase::addApplicationFont(path);
        ++g_registeredFiles;
    }
}

int AppFonts::registeredFileCount() {
    return g_registeredFiles;
}
