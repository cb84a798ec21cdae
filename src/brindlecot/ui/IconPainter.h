#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

/// Draws the bundle's SVG icons. A template icon keeps only its shape, filled with the tint;
/// any other is drawn in its own colours. The pixmaps come from IconPixmapCache at the pixel
/// ratio of the painter's device, so repainting a list neither reads nor renders a file.
class IconPainter {
public:
    /// Draws icon `name` stretched to `rect`. Gives false, after drawing the fallback symbol,
    /// when the bundle has no such file or QtSvg cannot read it.
    static bool paintResourceIcon(QPainter* painter, const QRectF& rect, const QString& name,
                                  bool isTemplate, const QColor& tint);
    /// Draws the stand-in of a system symbol in `tint`; an unknown symbol, or one whose file
    /// is missing, draws as a dashed square with a question mark.
    static void paintSystemSymbol(QPainter* painter, const QRectF& rect, const QString& symbol,
                                  const QColor& tint);

    /// 16 by 16 template icon for a menu item, in `tint`.
    static QIcon menuIcon(const QString& name, const QColor& tint);
    /// 16 by 16 icon of a system symbol for a menu item, in `tint`.
    static QIcon symbolIcon(const QString& symbol, const QColor& tint);
    /// The 16 by 16 empty icon slot of an unchecked item.
    static QIcon emptyIcon();

    /// True when the bundle has icon `name` and QtSvg reads it.
    static bool hasResourceIcon(const QString& name);
};
