#include "platform/AutostartLoginItem.h"

#include "platform/LoginItemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QLatin1String entryGroup("[Desktop Entry]");

/// The value of `key` in the [Desktop Entry] group, or nothing when it is not set there.
std::optional<QString> entryValue(const QString& content, const QString& key) {
    bool inEntryGroup = false;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntryGroup = line == entryGroup;
            continue;
        }
        if (!inEntryGroup || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator < 0 || line.left(separator).trimmed() != key)
            continue;
        return line.mid(separator + 1).trimmed();
    }
    return std::nullopt;
}

bool isDisabled(const QString& content) {
    return entryValue(content, QStringLiteral("Hidden")) == QStringLiteral("true") ||
           entryValue(content, QStringLiteral("X-GNOME-Autostart-enabled")) ==
               QStringLiteral("false");
}

/// Escapes a string value of a desktop entry (the level below the Exec quoting).
QString escapeStringValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar character : value) {
        switch (character.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += character;
            break;
        }
    }
    return escaped;
}

} // namespace

AutostartLoginItem::AutostartLoginItem()
    : AutostartLoginItem(defaultEntryPath(), QCoreApplication::applicationFilePath()) {}

AutostartLoginItem::AutostartLoginItem(const QString& entryPath, const QString& executablePath)
    : m_entryPath(entryPath)
    , m_executablePath(executablePath) {}

QString AutostartLoginItem::defaultEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/app.brindlecot.Brindlecot.desktop");
}

QString AutostartLoginItem::entryPath() const {
    return m_entryPath;
}

QString AutostartLoginItem::execArgument(const QString& path) {
    // Inside double quotes, the Exec rules want a backslash before ", `, $ and \; a literal
    // percent sign is written twice so it is not read as a field code. The result is then a
    // string value, whose own escapes come on top.
    QString quoted = QStringLiteral("\"");
    for (const QChar character : path) {
        switch (character.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\':
            quoted += QLatin1Char('\\');
            quoted += character;
            break;
        case '%':
            quoted += QStringLiteral("%%");
            break;
        default:
            quoted += character;
            break;
        }
    }
    quoted += QLatin1Char('"');
    return escapeStringValue(quoted);
}

QByteArray AutostartLoginItem::entryContent() const {
    const QString content = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=Brindlecot\n"
                                           "Exec=%1\n"
                                           "Icon=app.brindlecot.Brindlecot\n"
                                           "Terminal=false\n"
                                           "X-GNOME-Autostart-enabled=true\n")
                                .arg(execArgument(m_executablePath));
    return content.toUtf8();
}

LoginItem::Status AutostartLoginItem::status() const {
    QFile entry(m_entryPath);
    if (!QFileInfo(m_entryPath).isFile() || !entry.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    if (isDisabled(QString::fromUtf8(entry.readAll())))
        return Status::notRegistered;
    return Status::enabled;
}

void AutostartLoginItem::registerItem() {
    const QString folder = QFileInfo(m_entryPath).absolutePath();
    if (!QDir().mkpath(folder))
        throw LoginItemError(QStringLiteral("The folder %1 could not be created.")
                                 .arg(QDir::toNativeSeparators(folder)));

    QSaveFile entry(m_entryPath);
    if (!entry.open(QIODevice::WriteOnly))
        throw LoginItemError(QStringLiteral("The file %1 could not be written: %2")
                                 .arg(QDir::toNativeSeparators(m_entryPath), entry.errorString()));
    const QByteArray content = entryContent();
    if (entry.write(content) != content.size() || !entry.commit())
        throw LoginItemError(QStringLiteral("The file %1 could not be written: %2")
                                 .arg(QDir::toNativeSeparators(m_entryPath), entry.errorString()));
}

void AutostartLoginItem::unregisterItem() {
    QFile entry(m_entryPath);
    if (!QFileInfo::exists(m_entryPath) && !QFileInfo(m_entryPath).isSymLink())
        return;
    if (!entry.remove())
        throw LoginItemError(QStringLiteral("The file %1 could not be removed: %2")
                                 .arg(QDir::toNativeSeparators(m_entryPath), entry.errorString()));
}
