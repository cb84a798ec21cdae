#include "brindlecot_direct/BrindlecotMenuLabel.h"

#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/SystemColorScheme.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

BrindlecotMenuLabel::BrindlecotMenuLabel(QSystemTrayIcon* trayIcon, SystemColorScheme* colorScheme, QObject* parent)
    : QObject(parent)
    , m_trayIcon(trayIcon)
    , m_colorScheme(colorScheme)
{
    connect(m_colorScheme, &SystemColorScheme::isDarkChanged, this, &BrindlecotMenuLabel::apply);
    apply();
}

QColor BrindlecotMenuLabel::tint(bool darkScheme)
{
    // The near-white and near-black that desktop themes use for symbolic panel icons.
    return darkScheme ? QColor(0xf2, 0xf2, 0xf2) : QColor(0x2e, 0x34, 0x36);
}

QIcon BrindlecotMenuLabel::icon(bool darkScheme)
{
    QIcon icon;
    const QColor colour = tint(darkScheme);
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        IconPainter::paintResourceIcon(&painter, QRectF(0, 0, side, side), iconName(), true, colour);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void BrindlecotMenuLabel::apply()
{
    m_trayIcon->setIcon(icon(m_colorScheme->isDark()));
    m_trayIcon->setToolTip(accessibleName());
}
