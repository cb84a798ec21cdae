/*
 * Keeps track of whether the desktop is dark, from the settings portal on the session bus or,
 * without a clear answer there, from the application palette. The first reading and later change
 * signals go through the same decision. Only a signal that alters the outcome is passed on as
 * isDarkChanged.
 */
#include "brindlecot/ui/SystemColorScheme.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

QVariant unwrap(QVariant value) {
    // The portal's Read wraps the value in one or two variants.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent) {
    // Subscribing comes before reading, so a change made between the two still arrives as a
    // signal.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    }
    // Set directly rather than through setDark, so construction emits nothing.
    m_isDark = decide(readPortal(), QGuiApplication::palette().color(QPalette::Window));
}

SystemColorScheme* SystemColorScheme::shared() {
    // The application owns the instance, and the QPointer turns null when it is destroyed, so no
    // dangling pointer is returned. Without an application the result is null.
    static QPointer<SystemColorScheme> instance;
    if (!instance && QCoreApplication::instance())
        instance = new SystemColorScheme(QCoreApplication::instance());
    return instance;
}

std::optional<uint> SystemColorScheme::colorSchemeValue(const QVariant& value) {
    const QVariant inner = unwrap(value);
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    if (!ok || !inner.isValid())
        return std::nullopt;
    return scheme;
}

// Only 1 and 2 settle the matter; 0, other numbers or no value fall back to the palette, where a
// window lightness of 127 counts as dark and 128 as light.
bool SystemColorScheme::decide(std::optional<uint> portalValue, const QColor& paletteWindow) {
    if (portalValue && *portalValue == 1)
        return true;
    if (portalValue && *portalValue == 2)
        return false;
    return paletteWindow.lightness() < 128;
}

std::optional<uint> SystemColorScheme::readPortal() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kGroup << kKey;
    // The portal answers at once or not at all; never hold the first window up for long.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    // A timeout arrives as an error message, so it too ends in the palette fallback.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return colorSchemeValue(reply.arguments().constFirst());
}

void SystemColorScheme::onSettingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
    // The portal sends this signal for other settings as well.
    if (group != kGroup || key != kKey)
        return;
    setDark(decide(colorSchemeValue(value.variant()),
                   QGuiApplication::palette().color(QPalette::Window)));
}

void SystemColorScheme::setDark(bool dark) {
    if (m_isDark == dark)
        return;
    m_isDark = dark;
    Q_EMIT isDarkChanged(dark);
}
