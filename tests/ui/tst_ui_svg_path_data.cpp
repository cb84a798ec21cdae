// Path data as the SVG grammar reads it, against painter paths built by hand.

#include "brindlecot/ui/SvgPathData.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(QPainterPath)

namespace {

/// 4/3 tan(π/8): the handle length of a cubic that follows a quarter of the unit circle.
const double k = 0.5522847498307936;

// Writes one token per stored element, so that a failed comparison can be read off. A cubic takes
// three elements: C for its first control point, then c for the second control point and for the
// end point. closeSubpath() shows up as an L back to the start when the path is not there already.
QString describe(const QPainterPath& path) {
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const char* kind = e.isMoveTo() ? "M" : e.isLineTo() ? "L" : e.isCurveTo() ? "C" : "c";
        parts << QStringLiteral("%1(%2,%3)").arg(kind).arg(e.x, 0, 'g', 12).arg(e.y, 0, 'g', 12);
    }
    return parts.join(u' ');
}

// Compares the stored elements rather than the outline, so a line split in two, or a cubic lying
// flat on a line, counts as different. The fill rule is not compared.
bool sameElements(const QPainterPath& a, const QPainterPath& b) {
    if (a.elementCount() != b.elementCount())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element x = a.elementAt(i);
        const QPainterPath::Element y = b.elementAt(i);
        if (x.type != y.type || std::abs(x.x - y.x) > 1e-9 || std::abs(x.y - y.y) > 1e-9)
            return false;
    }
    return true;
}

/// Fills `path` black, its bounds (those of `frame`) scaled to most of a 256 px square.
QImage rendered(const QPainterPath& path, const QRectF& frame) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The longer side becomes 200 px, which with 28 px on both sides makes 256. A frame of 2 by 4
    // units gets a scale of 50 and covers 100 by 200 px.
    const double scale = 200 / qMax(frame.width(), frame.height());
    painter.translate(28, 28);
    painter.scale(scale, scale);
    painter.translate(-frame.topLeft());
    painter.fillPath(path, Qt::black);
    return image;
}

// Alpha alone tells the images apart, as both are black on transparent. The loops run over the
// size of `a`, so `b` has to be at least as large.
int largestAlphaDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            worst = qMax(worst, qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    }
    return worst;
}

// Goes from (0,0) over (1,-1) to (2,0) around the centre (1,0); y grows downwards, so -1 is the
// top. It is split into two quarter arcs, which is how the exact arc rows expect the parser to cut
// it.
QPainterPath upperHalfCircle() {
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(0, -k, 1 - k, -1, 1, -1);
    path.cubicTo(1 + k, -1, 2, -k, 2, 0);
    return path;
}

} // namespace

// Qt Test runs a slot's _data partner first and then the slot once per row. Arcs whose cubics are
// easily written down are compared element by element; others, built with arcTo, are compared as
// pixels, because two approximations may place their points differently.
class SvgPathDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsLikeHandBuiltPath_data();
    void readsLikeHandBuiltPath();
    void arcsFollowTheirEllipse_data();
    void arcsFollowTheirEllipse();
    void rejectsWhatBreaksTheGrammar_data();
    void rejectsWhatBreaksTheGrammar();
};

void SvgPathDataTest::readsLikeHandBuiltPath_data() {
    QTest::addColumn<QString>("d");
    QTest::addColumn<QPainterPath>("expected");

    QPainterPath p;
    QTest::newRow("empty data is an empty path") << "" << p;

    p = {};
    p.moveTo(1, 2);
    p.lineTo(3, 4);
    p.lineTo(5, 6);
    QTest::newRow("moveto repeats as lineto") << "M1 2 3 4 5 6" << p;
    QTest::newRow("separators of every kind") << " M 1,2\n\tL3 , 4,5\r\n6\f" << p;

    p = {};
    p.moveTo(1, 2);
    p.lineTo(4, 6);
    p.lineTo(9, 12);
    QTest::newRow("relative moveto: first absolute, repeats relative lineto")
        << "m1 2 3 4 5 6" << p;

    // The offsets of the second curve count from (2,2), the first one's end, not from its control
    // points: 1 0 gives (3,2) and 2 2 gives (4,4).
    p = {};
    p.moveTo(0, 0);
    p.cubicTo(1, 0, 2, 1, 2, 2);
    p.cubicTo(3, 2, 4, 3, 4, 4);
    QTest::newRow("repeated relative cubic, each from its own start")
        << "M0 0c1 0 2 1 2 2 1 0 2 1 2 2" << p;

    p = {};
    p.moveTo(1, 1);
    p.lineTo(5, 1);
    p.lineTo(5, 3);
    p.lineTo(3, 3);
    p.lineTo(3, 2);
    QTest::newRow("horizontal and vertical, absolute and relative") << "M1 1H5V3h-2v-1" << p;

    p = {};
    p.moveTo(0, 0);
    p.lineTo(1, 0);
    p.lineTo(3, 0);
    p.lineTo(6, 0);
    QTest::newRow("repeated horizontal") << "M0 0h1 2 3" << p;

    // closepath puts the current point back at (1,1), so m1 0 lands on (2,1) rather than (4,3).
    p = {};
    p.moveTo(1, 1);
    p.lineTo(3, 1);
    p.lineTo(3, 3);
    p.closeSubpath();
    p.moveTo(2, 1);
    p.lineTo(3, 1);
    QTest::newRow("relative moveto after closepath starts from the subpath's start")
        << "M1 1h2v2z m1 0h1" << p;

    p = {};
    p.moveTo(1, 1);
    p.lineTo(3, 1);
    p.lineTo(3, 3);
    p.closeSubpath();
    p.moveTo(1, 1);
    p.lineTo(2, 2);
    QTest::newRow("drawing after closepath starts a subpath at the same start")
        << "M1 1h2v2zl1 1" << p;

    p = {};
    p.moveTo(0.5, 0.5);
    p.lineTo(1, -1.5);
    p.lineTo(1.25, -1.25);
    QTest::newRow("compact numbers") << "M.5.5L1-1.5l.25.25" << p;

    p = {};
    p.moveTo(1, 0.2);
    QTest::newRow("a trailing point ends a number") << "M1..2" << p;

    p = {};
    p.moveTo(10, 0.2);
    p.lineTo(-5, 3);
    p.lineTo(20, -1);
    QTest::newRow("exponents") << "M1e1 2E-1L-.5e+1,3 2.e1-1" << p;

    p = {};
    p.moveTo(0, 7);
    QTest::newRow("a number too small for a double is zero") << "M1e-999 +7" << p;

    p = {};
    p.moveTo(0, 0);
    p.lineTo(2, 0);
    p.cubicTo(2, 0, 4, 2, 6, 0);
    QTest::newRow("smooth cubic after a lineto starts at the current point")
        << "M0 0L2 0S4 2 6 0" << p;

    // The reflection is twice the current point minus the previous second control point: (3,2)
    // about (4,0) gives (5,-2), and (7,-2) about (8,0) gives (9,2).
    p = {};
    p.moveTo(0, 0);
    p.cubicTo(1, 2, 3, 2, 4, 0);
    p.cubicTo(5, -2, 7, -2, 8, 0);
    p.cubicTo(9, 2, 11, 2, 12, 0);
    QTest::newRow("smooth cubics reflect the previous control point")
        << "M0 0C1 2 3 2 4 0S7 -2 8 0s3 2 4 0" << p;

    p = {};
    p.moveTo(0, 0);
    p.quadTo(2, 2, 4, 0);
    p.cubicTo(4, 0, 6, 2, 8, 0);
    QTest::newRow("smooth cubic after a quadratic does not reflect") << "M0 0Q2 2 4 0S6 2 8 0" << p;

    p = {};
    p.moveTo(0, 0);
    p.lineTo(2, 0);
    p.quadTo(2, 0, 6, 0);
    QTest::newRow("smooth quadratic after a lineto") << "M0 0L2 0T6 0" << p;

    // A reflected control point is itself the base of the next reflection: (1,2), (3,-2), (5,2),
    // (7,-2).
    p = {};
    p.moveTo(0, 0);
    p.quadTo(1, 2, 2, 0);
    p.quadTo(3, -2, 4, 0);
    p.quadTo(5, 2, 6, 0);
    p.quadTo(7, -2, 8, 0);
    QTest::newRow("smooth quadratics chain their reflections") << "M0 0Q1 2 2 0T4 0t2 0 2 0" << p;

    p = {};
    p.moveTo(0, 0);
    p.cubicTo(1, 1, 2, 1, 3, 0);
    p.quadTo(3, 0, 5, 0);
    QTest::newRow("smooth quadratic after a cubic does not reflect") << "M0 0C1 1 2 1 3 0T5 0" << p;

    // Were the reflection kept across the closepath, (1,2) about (0,0) would give (-1,-2); instead
    // the control point falls on the start.
    p = {};
    p.moveTo(0, 0);
    p.quadTo(1, 2, 2, 0);
    p.closeSubpath();
    p.moveTo(0, 0);
    p.quadTo(0, 0, 1, 1);
    QTest::newRow("smooth quadratic after closepath does not reflect") << "M0 0Q1 2 2 0zT1 1" << p;

    QTest::newRow("half circle arc") << "M0 0A1 1 0 0 1 2 0" << upperHalfCircle();
    // A flag is a single character, so 012 reads as large-arc 0, sweep 1 and x 2.
    QTest::newRow("arc flags without separators") << "M0 0a1 1 0 012 0" << upperHalfCircle();
    QTest::newRow("arc arguments with commas") << "M0,0A1,1,0,0,1,2,0" << upperHalfCircle();
    // Ends 2 apart need a radius of 1, so both radii are multiplied by 4.
    QTest::newRow("radii too small grow to reach the end")
        << "M0 0A.25.25 0 0 1 2 0" << upperHalfCircle();
    QTest::newRow("negative radii count as positive") << "M0 0A-1-1 0 0 1 2 0" << upperHalfCircle();

    p = {};
    p.moveTo(1, 0);
    p.cubicTo(1, k, k, 1, 0, 1);
    QTest::newRow("quarter arc is one cubic") << "M1 0A1 1 0 0 1 0 1" << p;

    // Sweep 0 takes the lower half here, in which y is positive. The handles scale with the radii:
    // 2k across and k down.
    p = {};
    p.moveTo(0, 0);
    p.cubicTo(0, k, 2 - 2 * k, 1, 2, 1);
    p.cubicTo(2 + 2 * k, 1, 4, k, 4, 0);
    QTest::newRow("elliptical arc against the sweep") << "M0 0A2 1 0 0 0 4 0" << p;

    p = {};
    p.moveTo(0, 0);
    p.lineTo(4, 1);
    QTest::newRow("zero radius arc is a line") << "M0 0A0 3 0 0 1 4 1" << p;

    p = {};
    p.moveTo(1, 1);
    p.lineTo(2, 2);
    QTest::newRow("zero length arc is skipped") << "M1 1A2 2 0 0 1 1 1L2 2" << p;
}

void SvgPathDataTest::readsLikeHandBuiltPath() {
    QFETCH(QString, d);
    QFETCH(QPainterPath, expected);

    const auto path = SvgPathData::parse(d);
    QVERIFY2(path.has_value(), qPrintable(d));
    QVERIFY2(sameElements(*path, expected),
             qPrintable(
                 QStringLiteral("read %1, expected %2").arg(describe(*path), describe(expected))));
}

void SvgPathDataTest::arcsFollowTheirEllipse_data() {
    QTest::addColumn<QString>("d");
    QTest::addColumn<QPainterPath>("expected");

    // Qt's angles turn counter-clockwise on screen; SVG's sweep flag 1 turns clockwise.
    QPainterPath p;
    p.moveTo(0, 0);
    // Turned by 90 degrees, the radii 2 and 1 make an ellipse 2 wide and 4 high around (0,2),
    // hence the rectangle. Qt starts at 90, the top, and -180 runs clockwise to (0,4).
    p.arcTo(QRectF(-1, 0, 2, 4), 90, -180);
    p.closeSubpath();
    QTest::newRow("rotated ellipse") << "M0 0A2 1 90 0 1 0 4Z" << p;

    p = {};
    p.moveTo(1, 0);
    p.arcTo(QRectF(0, 0, 2, 2), 90, -270);
    p.closeSubpath();
    QTest::newRow("large arc with the sweep") << "M1 0A1 1 0 1 1 0 1Z" << p;

    p = {};
    p.moveTo(1, 0);
    // The end points lie on two circles of radius 1, around (1,1) and (0,0). The large arc with
    // sweep 0 takes the one around (0,0), while the rows before and after use (1,1).
    p.arcTo(QRectF(-1, -1, 2, 2), 0, 270);
    p.closeSubpath();
    QTest::newRow("large arc against the sweep") << "M1 0A1 1 0 1 0 0 1Z" << p;

    p = {};
    p.moveTo(1, 0);
    p.arcTo(QRectF(0, 0, 2, 2), 90, 90);
    p.closeSubpath();
    QTest::newRow("small arc against the sweep") << "M1 0A1 1 0 0 0 0 1Z" << p;

    p = {};
    p.moveTo(3, 2);
    p.arcTo(QRectF(-1, 1, 4, 2), 0, 180);
    p.arcTo(QRectF(-5, 1, 4, 2), 0, -180);
    p.closeSubpath();
    QTest::newRow("relative arcs in a row") << "M3 2a2 1 0 0 0-4 0 2 1 0 1 1-4 0z" << p;

    p = {};
    p.moveTo(-1, 0);
    p.arcTo(QRectF(-1, -1, 2, 2), 180, -180);
    p.lineTo(1, 0.5);
    p.closeSubpath();
    QTest::newRow("turned circle with radii grown") << "M-1 0A.5 .5 45 0 1 1 0V.5Z" << p;
}

void SvgPathDataTest::arcsFollowTheirEllipse() {
    QFETCH(QString, d);
    QFETCH(QPainterPath, expected);

    const auto path = SvgPathData::parse(d);
    QVERIFY2(path.has_value(), qPrintable(d));
    // The extents are checked apart from the pixels, since anything beyond the 28 px margin is
    // clipped from the image. Position is covered by the pixels, as both paths are drawn with the
    // frame of `expected`.
    QVERIFY2(std::abs(path->boundingRect().width() - expected.boundingRect().width()) < 1e-3 &&
                 std::abs(path->boundingRect().height() - expected.boundingRect().height()) < 1e-3,
             qPrintable(describe(*path)));
    // Both are cubic approximations of the same ellipse, far under a pixel apart at 200 px.
    const QRectF frame = expected.boundingRect();
    const int worst = largestAlphaDifference(rendered(*path, frame), rendered(expected, frame));
    QVERIFY2(worst <= 40,
             qPrintable(QStringLiteral("alpha differs by %1: %2").arg(worst).arg(describe(*path))));
}

// A string is refused as a whole: parse() gives no value even if the commands before the error
// were sound.
void SvgPathDataTest::rejectsWhatBreaksTheGrammar_data() {
    QTest::addColumn<QString>("d");

    QTest::newRow("no leading moveto") << "L1 1";
    QTest::newRow("only whitespace before a lineto") << "  l1 1";
    QTest::newRow("moveto with one number") << "M1";
    QTest::newRow("truncated pair in a repeat") << "M1 2 3";
    QTest::newRow("truncated lineto") << "M1 2L3";
    QTest::newRow("truncated cubic") << "M0 0C1 1 2 2 3";
    QTest::newRow("truncated arc") << "M1 2 A1 1 0 0";
    QTest::newRow("unknown command") << "M1 2 X3 4";
    QTest::newRow("command letter of no command") << "M1 2 B3 4";
    QTest::newRow("trailing comma") << "M1 2 L3 4,";
    QTest::newRow("comma before the next command") << "M1 2,L3 4";
    QTest::newRow("comma right after a command") << "M,1 2";
    QTest::newRow("two commas") << "M1 2,,3 4";
    QTest::newRow("numbers after closepath") << "M1 2h1z 3 4";
    QTest::newRow("exponent without digits") << "M1e 2";
    QTest::newRow("lone point") << "M1 2 L. 3";
    QTest::newRow("two signs") << "M1 2 L--3 4";
    QTest::newRow("flag other than 0 or 1") << "M1 2 A1 1 0 2 1 3 3";
    // With the flag ending after the 1, the point stands where the sweep flag belongs.
    QTest::newRow("flag written as a number") << "M1 2 A1 1 0 1.0 1 3 3";
    // Overflow is refused, whereas 1e-999 above is read as zero.
    QTest::newRow("number too large for a double") << "M1 2 L1e999 0";
    // Arabic-Indic three is a digit to QChar::isDigit() but not to the grammar.
    QTest::newRow("digit outside ASCII") << QStringLiteral("M1 2 L\u0663 4");
    QTest::newRow("infinity spelled out") << "M1 2 Linf 0";
}

void SvgPathDataTest::rejectsWhatBreaksTheGrammar() {
    QFETCH(QString, d);
    const auto path = SvgPathData::parse(d);
    // value_or keeps the message expression valid when the optional is empty, which is the passing
    // case.
    QVERIFY2(!path.has_value(), qPrintable(describe(path.value_or(QPainterPath()))));
}

QTEST_MAIN(SvgPathDataTest)
#include "tst_ui_svg_path_data.moc"
