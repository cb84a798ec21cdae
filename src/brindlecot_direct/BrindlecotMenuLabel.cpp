#include "brindlecot_direct/BrindlecotMenuLabel.h"

#include "brindlecot/ui/SystemColorScheme.h"
#include "brindlecot/ui/TemplateIconEngine.h"

#include <QSystemTrayIcon>

BrindlecotMenuLabel::BrindlecotMenuLabel(QSystemTrayIcon* trayIcon, SystemColorScheme* colorScheme,
                                         QObject* parent)
    : QObject(parent)
    , m_trayIcon(trayIcon)
    , m_colorScheme(colorScheme) {
    connect(m_colorScheme, &SystemColorScheme::isDarkChanged, this, &BrindlecotMenuLabel::apply);
    apply();
}

QColor BrindlecotMenuLabel::tint(bool darkScheme) {
    // The near-white and near-black that desktop themes use for symbolic panel icons.
    return darkScheme ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x2e, 0x34, 0x36);
}

QIcon BrindlecotMenuLabel::icon(bool darkScheme) {
    // Drawn when the panel asks, at the size it asks for: without a tray nothing is drawn.
    return QIcon(new TemplateIconEngine(iconName(), tint(darkScheme),
                                        {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32),
                                         QSize(48, 48), QSize(64, 64)}));
}

void BrindlecotMenuLabel::apply() {
    m_trayIcon->setIcon(icon(m_colorScheme->isDark()));
    m_trayIcon->setToolTip(accessibleName());
}
