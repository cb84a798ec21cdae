#include "platform/AutostartLoginItem.h"

#include "platform/LoginItemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <glib.h>

#include <optional>

namespace {

constexpr const char* entryGroup = "Desktop Entry";

/// The Boolean under `key` in the entry's group: `absent` when it is not there, nothing when
/// its value is not one that GLib takes for a Boolean ("True" and "yes" are not).
std::optional<bool> entryBoolean(GKeyFile* entry, const char* key, bool absent) {
    if (!g_key_file_has_key(entry, entryGroup, key, nullptr))
        return absent;
    g_autoptr(GError) error = nullptr;
    const bool value = g_key_file_get_boolean(entry, entryGroup, key, &error);
    if (error != nullptr)
        return std::nullopt;
    return value;
}

/// The text under `key` in the entry's group, unescaped; nothing when absent or not UTF-8.
std::optional<QString> entryString(GKeyFile* entry, const char* key) {
    g_autofree gchar* value = g_key_file_get_string(entry, entryGroup, key, nullptr);
    if (value == nullptr)
        return std::nullopt;
    return QString::fromUtf8(value);
}

/// Whether `content` is an autostart entry that the desktop starts at login: a desktop entry
/// as GLib reads it, whose first group is [Desktop Entry], of type Application with a
/// command, and with well-formed Booleans that neither hide it (`Hidden`) nor switch it off
/// (`X-GNOME-Autostart-enabled`). Keys of other groups play no part.
bool isStartedAtLogin(const QByteArray& content) {
    g_autoptr(GKeyFile) entry = g_key_file_new();
    if (!g_key_file_load_from_data(entry, content.constData(), gsize(content.size()),
                                   G_KEY_FILE_NONE, nullptr))
        return false;
    g_autofree gchar* startGroup = g_key_file_get_start_group(entry);
    if (startGroup == nullptr || qstrcmp(startGroup, entryGroup) != 0)
        return false;
    if (entryString(entry, "Type") != QStringLiteral("Application"))
        return false;
    if (entryString(entry, "Exec").value_or(QString()).trimmed().isEmpty())
        return false;
    const std::optional<bool> hidden = entryBoolean(entry, "Hidden", false);
    const std::optional<bool> enabled = entryBoolean(entry, "X-GNOME-Autostart-enabled", true);
    return hidden == false && enabled == true;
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
    return isStartedAtLogin(entry.readAll()) ? Status::enabled : Status::notRegistered;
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
