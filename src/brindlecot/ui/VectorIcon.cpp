/*
 * Reads a small subset of SVG, filled path and rect elements directly under the root, and paints
 * it scaled to a target rectangle. fromFile hands the bytes to fromData, which takes the
 * coordinate system from readViewBox and gathers each shape with its colour. Parsing is all or
 * nothing: a helper returns no value for input it cannot render faithfully, and fromData then
 * gives back a default-constructed icon. The XML reader only moves forward, so an element's
 * attributes are taken before its children are skipped.
 */
#include "brindlecot/ui/VectorIcon.h"

#include "brindlecot/ui/SvgPathData.h"

#include <QFile>
#include <QPainter>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace {

// Files that declare no namespace are accepted as SVG too.
bool inSvgNamespace(const QXmlStreamReader& reader) {
    const QStringView uri = reader.namespaceUri();
    return uri.isEmpty() || uri == u"http://www.w3.org/2000/svg";
}

/// Elements that only describe the icon and draw nothing.
bool isDescriptive(QStringView name) {
    return name == u"title" || name == u"desc" || name == u"metadata";
}

/// Attributes that would change the drawing but that this reader does not implement: a file
/// that uses one is refused rather than drawn wrong.
bool isUnreadPresentation(QStringView name) {
    // fill and fill-rule are absent because fillColour and fillRule handle them. An attribute not
    // listed, such as id, is ignored.
    static const char16_t* const names[] = {
        u"transform",    u"style",      u"opacity",   u"fill-opacity", u"stroke",
        u"clip-path",    u"mask",       u"filter",    u"display",      u"visibility",
        u"marker-start", u"marker-mid", u"marker-end"};
    for (const char16_t* unread : names) {
        if (name == QStringView(unread))
            return true;
    }
    return false;
}

bool hasUnreadPresentation(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& attribute : attributes) {
        // An attribute with a namespace prefix belongs to another vocabulary and cannot affect the
        // drawing, even if its local name matches.
        if (attribute.namespaceUri().isEmpty() && isUnreadPresentation(attribute.name()))
            return true;
    }
    return false;
}

std::optional<double> number(QStringView text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

/// A length in user units: a plain number or one in px; `fallback` when absent.
std::optional<double> length(const QXmlStreamAttributes& attributes, QLatin1StringView name,
                             double fallback) {
    // The fallback covers absence only; an attribute that is present but malformed gives no value.
    if (!attributes.hasAttribute(name))
        return fallback;
    QStringView text = attributes.value(name).trimmed();
    // "24px" becomes 24, while "2em" or "50%" keeps its unit and fails in number().
    if (text.endsWith(u"px"))
        text.chop(2);
    return number(text);
}

std::optional<QRectF> readViewBox(const QXmlStreamAttributes& attributes) {
    // A viewBox takes precedence over width and height, and a broken one refuses the file instead
    // of falling back to them.
    if (attributes.hasAttribute(QLatin1StringView("viewBox"))) {
        QString text = attributes.value(QLatin1StringView("viewBox")).toString();
        // Commas and runs of whitespace are reduced to single spaces, so "0,0, 24  24" splits into
        // exactly four parts.
        const QStringList parts = text.replace(u',', u' ').simplified().split(u' ');
        if (parts.size() != 4)
            return std::nullopt;
        double values[4];
        for (int i = 0; i < 4; ++i) {
            const auto value = number(parts.at(i));
            if (!value)
                return std::nullopt;
            values[i] = *value;
        }
        // paint divides by these two extents, so zero must not get through.
        if (values[2] <= 0 || values[3] <= 0)
            return std::nullopt;
        return QRectF(values[0], values[1], values[2], values[3]);
    }
    // Both are needed, since without a viewBox they are the only source for the drawing area; the
    // fallback of 0 below is therefore never used.
    if (!attributes.hasAttribute(QLatin1StringView("width")) ||
        !attributes.hasAttribute(QLatin1StringView("height")))
        return std::nullopt;
    const auto width = length(attributes, QLatin1StringView("width"), 0);
    const auto height = length(attributes, QLatin1StringView("height"), 0);
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return QRectF(0, 0, *width, *height);
}

/// The fill colour: black when absent, an invalid colour for "none", nothing when the value
/// is neither #rgb nor #rrggbb.
std::optional<QColor> fillColour(const QXmlStreamAttributes& attributes) {
    if (!attributes.hasAttribute(QLatin1StringView("fill")))
        return QColor(Qt::black);
    const QStringView text = attributes.value(QLatin1StringView("fill")).trimmed();
    if (text == u"none")
        return QColor();
    // Only the two hexadecimal forms: QColor reads more (names, #rrrgggbbb) than SVG means.
    if (!text.startsWith(u'#') || (text.size() != 4 && text.size() != 7))
        return std::nullopt;
    // The short form doubles each digit, so "#0a0" is (0, 170, 0). Text of the right length with a
    // bad digit, such as "#12345g", comes out invalid and is refused, not confused with "none".
    const QColor colour = QColor::fromString(text);
    if (!colour.isValid())
        return std::nullopt;
    return colour;
}

// An absent attribute means nonzero, the SVG default; any other unknown word refuses the file.
std::optional<Qt::FillRule> fillRule(const QXmlStreamAttributes& attributes) {
    const QStringView text = attributes.value(QLatin1StringView("fill-rule")).trimmed();
    if (!attributes.hasAttribute(QLatin1StringView("fill-rule")) || text == u"nonzero")
        return Qt::WindingFill;
    if (text == u"evenodd")
        return Qt::OddEvenFill;
    return std::nullopt;
}

std::optional<QPainterPath> pathShape(const QXmlStreamAttributes& attributes) {
    const auto rule = fillRule(attributes);
    if (!rule)
        return std::nullopt;
    // A missing d reads as empty text and gives an empty path, which fromData later drops without
    // failing.
    auto path = SvgPathData::parse(attributes.value(QLatin1StringView("d")));
    // QPainterPath starts out with the odd-even rule, so even the SVG default has to be set
    // explicitly.
    if (path)
        path->setFillRule(*rule);
    return path;
}

/// A rectangle, its corners rounded by rx and ry (either one standing for both, each at most
/// half the side); an empty path when its width or height is zero.
std::optional<QPainterPath> rectShape(const QXmlStreamAttributes& attributes) {
    const auto x = length(attributes, QLatin1StringView("x"), 0);
    const auto y = length(attributes, QLatin1StringView("y"), 0);
    const auto width = length(attributes, QLatin1StringView("width"), 0);
    const auto height = length(attributes, QLatin1StringView("height"), 0);
    const auto rx = length(attributes, QLatin1StringView("rx"), 0);
    const auto ry = length(attributes, QLatin1StringView("ry"), 0);
    if (!x || !y || !width || !height || !rx || !ry)
        return std::nullopt;
    // Negative sizes are errors, unlike zero, which is valid and merely draws nothing.
    if (*width < 0 || *height < 0 || *rx < 0 || *ry < 0)
        return std::nullopt;
    // With only rx="3" both corners are 3; with only ry="2" cornerX takes 2 and cornerY follows
    // it. When both are given, each keeps its own value.
    const double cornerX = attributes.hasAttribute(QLatin1StringView("rx")) ? *rx : *ry;
    const double cornerY = attributes.hasAttribute(QLatin1StringView("ry")) ? *ry : cornerX;
    QPainterPath path;
    if (*width == 0 || *height == 0)
        return path;
    // On a rectangle 10 wide, an rx of 8 is cut to 5, so opposite corners meet but do not overlap.
    path.addRoundedRect(QRectF(*x, *y, *width, *height), qMin(cornerX, *width / 2),
                        qMin(cornerY, *height / 2));
    return path;
}

/// Skips the children of a shape, which may only describe it.
bool skipDescriptiveChildren(QXmlStreamReader& reader) {
    // The loop ends at the shape's own end tag, which leaves the reader ready for the next
    // sibling. It also ends on a parse error, hence the check after it.
    while (reader.readNextStartElement()) {
        if (inSvgNamespace(reader) && !isDescriptive(reader.name()))
            return false;
        reader.skipCurrentElement();
    }
    return !reader.hasError();
}

} // namespace

VectorIcon VectorIcon::fromFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same result as one that cannot be parsed.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromData(file.readAll());
}

VectorIcon VectorIcon::fromData(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    if (!reader.readNextStartElement() || !inSvgNamespace(reader) || reader.name() != u"svg")
        return {};
    const QXmlStreamAttributes rootAttributes = reader.attributes();
    const auto box = readViewBox(rootAttributes);
    // A fill or fill rule on the root would be inherited by the shapes in SVG. Shapes here look
    // only at their own attributes, so such a file is refused.
    if (!box || hasUnreadPresentation(rootAttributes) ||
        rootAttributes.hasAttribute(QLatin1StringView("fill")) ||
        rootAttributes.hasAttribute(QLatin1StringView("fill-rule")))
        return {};

    QList<Shape> shapes;
    while (reader.readNextStartElement()) {
        // Elements of other vocabularies (an editor's own notes) draw nothing.
        if (!inSvgNamespace(reader) || isDescriptive(reader.name())) {
            // Consumes the whole subtree; otherwise the next readNextStartElement would step into
            // its children and treat them as shapes.
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        std::optional<QPainterPath> path;
        // Any other drawing element, including a group or a circle, refuses the whole icon, so no
        // picture appears with parts missing.
        if (reader.name() == u"path")
            path = pathShape(attributes);
        else if (reader.name() == u"rect")
            path = rectShape(attributes);
        else
            return {};
        const auto colour = fillColour(attributes);
        // skipDescriptiveChildren stands last because it advances the reader; the checks before it
        // work on values already copied out.
        if (!path || !colour || hasUnreadPresentation(attributes) ||
            !skipDescriptiveChildren(reader))
            return {};
        // A fill of "none" or an empty outline is valid but invisible, so it is left out while the
        // other shapes are kept. Document order is preserved, and later shapes paint over earlier
        // ones.
        if (colour->isValid() && !path->isEmpty())
            shapes.append(Shape{*path, *colour});
    }
    // Reading on to the end is what finds a document that is not well formed after the root.
    while (!reader.atEnd())
        reader.readNext();
    // An icon with nothing visible counts as a failure too, so a successful result has at least
    // one shape.
    if (reader.hasError() || shapes.isEmpty())
        return {};

    VectorIcon icon;
    icon.m_viewBox = *box;
    icon.m_shapes = shapes;
    return icon;
}

void VectorIcon::paint(QPainter* painter, const QRectF& target) const {
    // An empty target would give a zero or negative scale.
    if (!isValid() || target.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The transforms apply to a point in reverse order of these calls: shift by the view box
    // origin, scale, then move to the target. With a view box of 4 4 16 16 and a target of 32 by
    // 32 at (10, 10), the point (12, 12) becomes (8, 8), then (16, 16), then (26, 26).
    painter->translate(target.topLeft());
    // Each axis has its own factor, so a target of another aspect ratio stretches the icon.
    painter->scale(target.width() / m_viewBox.width(), target.height() / m_viewBox.height());
    painter->translate(-m_viewBox.topLeft());
    for (const Shape& shape : m_shapes)
        painter->fillPath(shape.path, shape.fill);
    // Gives the caller back its own transform and render hints.
    painter->restore();
}
