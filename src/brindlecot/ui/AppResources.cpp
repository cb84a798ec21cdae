/*
 * Finds the resource folder by trying candidates in a fixed order and taking the first that is a
 * directory. bundle() runs that search once through findOrStop(), which either yields a bundle or
 * ends the process, so callers need no failure path.
 */
#include "brindlecot/ui/AppResources.h"

#include "brindlecot/ui/UiLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace {

bool opens(const QString& path) {
    // Only the folder's existence is tested, not what it holds.
    return QFileInfo(path).isDir();
}

ResourceBundle findOrStop() {
    auto found =
        AppResources::locate(QCoreApplication::applicationDirPath(), AppResources::buildLocation());
    if (auto* bundle = std::get_if<ResourceBundle>(&found))
        return *bundle;
    // Without its bundle the window has neither icons nor fonts: stop at once, as a fatal
    // error would, with the message that says where it looked.
    qCCritical(lcUi).noquote() << std::get<QString>(found);
    std::abort();
}

} // namespace

std::variant<ResourceBundle, QString> AppResources::locate(const QString& applicationDir,
                                                           const QString& buildLocation) {
    const QDir application(applicationDir);
    // With the executable in /usr/bin this is /usr/share/brindlecot/ plus the bundle's folder
    // name, once cleanPath() has resolved the "..".
    const QString installed = QDir::cleanPath(application.filePath(
        QStringLiteral("../share/brindlecot/") + ResourceBundle::folderName()));
    if (opens(installed))
        return ResourceBundle(installed);

    const QString beside = QDir::cleanPath(application.filePath(ResourceBundle::folderName()));
    if (opens(beside))
        return ResourceBundle(beside);
    if (!buildLocation.isEmpty() && opens(buildLocation))
        return ResourceBundle(QDir::cleanPath(buildLocation));
    return QStringLiteral("could not load resource bundle: from ") + beside +
           QStringLiteral(" or ") + buildLocation;
}

QString AppResources::buildLocation() {
    return QStringLiteral(BRINDLECOT_BUILD_BUNDLE_DIR);
}

const ResourceBundle& AppResources::bundle() {
    // The first call needs a live QCoreApplication, which applicationDirPath() relies on; later
    // calls return the same object.
    static const ResourceBundle bundle = findOrStop();
    return bundle;
}
