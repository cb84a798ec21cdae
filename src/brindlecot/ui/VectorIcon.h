#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

/// An icon read from the part of SVG that the bundle's files use, so drawing them needs no
/// SVG module: the root `svg` element's viewBox (else its width and height), and `path`
/// (d, fill, fill-rule) and `rect` (x, y, width, height, rx, ry, fill) elements, each filled
/// in one colour (#rgb, #rrggbb or none; black by default) with the nonzero or evenodd rule.
class VectorIcon {
public:
    /// An invalid icon.
    VectorIcon() = default;

    /// Reads the file at `path`; invalid when it is missing or unreadable (see fromData).
    static VectorIcon fromFile(const QString& path);
    /// Reads SVG text. Invalid when the XML is not well formed, the root is not `svg`, the
    /// size is missing or not positive, an element or attribute that would change the
    /// drawing is not understood, a value does not parse, or no shape would paint anything.
    static VectorIcon fromData(const QByteArray& svg);

    bool isValid() const { return !m_shapes.isEmpty(); }
    /// The user-space rectangle that paint() maps onto its target; empty when invalid.
    QRectF viewBox() const { return m_viewBox; }

    /// Fills the shapes antialiased with the viewBox stretched onto `target`, as an SVG
    /// renderer does when given a target rectangle. Draws nothing when invalid or when
    /// `target` is empty; the painter's state is left as it was.
    void paint(QPainter* painter, const QRectF& target) const;

private:
    struct Shape {
        QPainterPath path;
        QColor fill;
    };

    QRectF m_viewBox;
    QList<Shape> m_shapes;
};
