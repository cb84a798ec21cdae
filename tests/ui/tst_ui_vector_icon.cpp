// The icon reader against the real SVG renderer: every icon of the built bundle, and
// samples of what the bundle's files may use, must come out the same; what it cannot read
// makes an invalid icon.

#include "brindlecot/ui/AppResources.h"
#include "brindlecot/ui/VectorIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/// Largest difference allowed in any channel of a pixel. The two fill their paths through the
/// same rasterizer and mostly agree exactly; the worst measured is 12 on one antialiased edge
/// pixel (checklist at 16 px). The SVG renderer also rounds a rect's corner radius down to a
/// whole percentage of its side, so the logo's corners come out 0.025 units tighter, which
/// moves an edge pixel by up to 10 at 64 px.
constexpr int tolerance = 16;

// The rect is kept apart from the image size so that a drawing can be moved and stretched inside a
// larger image.
struct Target {
    QSize image;
    QRectF rect;
};

// A new QImage holds undefined pixels. Without the fill, parts that a drawing leaves alone would
// differ at random, and drawsNothing() would mean nothing.
QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Both overloads prepare the image and painter in the same way, so a difference between two
// results comes from the drawing itself.
QImage drawn(const VectorIcon& icon, const Target& target) {
    QImage image = blank(target.image);
    QPainter painter(&image);
    icon.paint(&painter, target.rect);
    return image;
}

QImage drawn(QSvgRenderer& renderer, const Target& target) {
    QImage image = blank(target.image);
    QPainter painter(&image);
    renderer.render(&painter, target.rect);
    return image;
}

/// Empty when the images match within the tolerance, else where and by how much they differ.
QString mismatch(const QImage& ours, const QImage& reference) {
    int worst = 0;
    int over = 0;
    QPoint at;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            // The difference of a pixel is that of its worst channel, alpha included, so errors in
            // several channels do not add up: 10 in red and 12 in blue count as 12.
            const int difference =
                qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))),
                     qMax(qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b))));
            // A difference of exactly 16 still passes and 17 is counted.
            if (difference > tolerance)
                ++over;
            // With the strict comparison, the first of several equally bad pixels, row by row, is
            // the one reported.
            if (difference > worst) {
                worst = difference;
                at = QPoint(x, y);
            }
        }
    }
    if (over == 0)
        return {};
    // The colours are printed as eight hex digits with alpha first, padded with zeros so that a
    // clear pixel reads 00000000.
    return QStringLiteral("%1 pixels differ by more than %2, the worst by %3 at (%4, %5): "
                          "ours #%6, the SVG renderer's #%7")
        .arg(over)
        .arg(tolerance)
        .arg(worst)
        .arg(at.x())
        .arg(at.y())
        .arg(ours.pixel(at), 8, 16, QChar('0'))
        .arg(reference.pixel(at), 8, 16, QChar('0'));
}

bool drawsNothing(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Compared with the whole pixel value that blank() leaves behind, so even the faintest
            // mark counts as drawing.
            if (image.pixel(x, y) != 0)
                return false;
        }
    }
    return true;
}

/// Opaque and partly covered pixels: a drawing that is neither empty nor a filled square.
bool hasShape(const QImage& image) {
    // One pixel of alpha 255 and one of alpha 0 are enough; those in between count towards
    // neither. The tests ask this before comparing, because two empty images would match
    // perfectly.
    int opaque = 0;
    int clear = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // The comparisons add as 0 or 1.
            opaque += alpha == 255;
            clear += alpha == 0;
        }
    }
    return opaque > 0 && clear > 0;
}

// No width or height is written, so the view box alone gives the icon its size.
QByteArray svg(const char* viewBox, const char* body) {
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"") + viewBox + "\">" +
           body + "</svg>";
}

// A square from 2 to 14 in both directions. It is the expected drawing in
// ignoresWhatDrawsNothing() and the readable content in the file test, so changing it changes
// both.
const QByteArray square = svg("0 0 16 16", "<path d=\"M2 2h12v12H2z\"/>");

} // namespace

// Needed for Target to be a test data column. The macro has to stand at global scope, which is why
// it follows the namespace.
Q_DECLARE_METATYPE(Target)

class VectorIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bundleIconsMatchTheSvgRenderer_data();
    void bundleIconsMatchTheSvgRenderer();
    void samplesMatchTheSvgRenderer_data();
    void samplesMatchTheSvgRenderer();
    void ignoresWhatDrawsNothing_data();
    void ignoresWhatDrawsNothing();
    void unreadableInputIsInvalid_data();
    void unreadableInputIsInvalid();
    void missingOrEmptyFileIsInvalid();
};

// The folder is listed at run time, so an icon added to the bundle is tested without being named
// here.
void VectorIconTest::bundleIconsMatchTheSvgRenderer_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Target>("target");

    const QDir bundle(AppResources::bundle().path());
    const QStringList files = bundle.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    // An empty or wrong folder would give no rows and so test no icon at all. Three expected names
    // rule that out, and the message shows the path and what was found there.
    QVERIFY2(files.contains("brindlecot-zap-black-cutout.svg") &&
                 files.contains("brindlecot-zap-inner-light-icon.svg") &&
                 files.contains("git-pull-request.svg"),
             qPrintable(bundle.path() + ": " + files.join(", ")));
    for (const QString& file : files) {
        for (const int size : {16, 32, 64}) {
            QTest::addRow("%s at %d px", qPrintable(file), size)
                << bundle.filePath(file) << Target{QSize(size, size), QRectF(0, 0, size, size)};
        }
    }
}

void VectorIconTest::bundleIconsMatchTheSvgRenderer() {
    QFETCH(QString, file);
    QFETCH(Target, target);

    const VectorIcon icon = VectorIcon::fromFile(file);
    QSvgRenderer reference(file);
    // The reference is checked first, so a file that the SVG renderer cannot read either is not
    // blamed on the icon reader.
    QVERIFY2(reference.isValid(), qPrintable(file));
    QVERIFY2(icon.isValid(), qPrintable(file));
    // A wrong view box would shift or scale the whole drawing, and this says so more plainly than
    // a count of differing pixels.
    QCOMPARE(icon.viewBox(), reference.viewBoxF());
    const QImage ours = drawn(icon, target);
    QVERIFY2(hasShape(ours), qPrintable(file));
    const QString difference = mismatch(ours, drawn(reference, target));
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1 at %2 px: %3")
                                                  .arg(QFileInfo(file).fileName())
                                                  .arg(target.image.width())
                                                  .arg(difference)));
}

void VectorIconTest::samplesMatchTheSvgRenderer_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Target>("target");

    // Adds four rows for a sample: three square sizes and one stretched.
    const auto add = [](const char* name, const QByteArray& data) {
        for (const int size : {16, 32, 64}) {
            QTest::addRow("%s at %d px", name, size)
                << data << Target{QSize(size, size), QRectF(0, 0, size, size)};
        }
        // A 16 by 16 view box drawn into this rect is scaled by 3 across and 1.25 down. The point
        // (2, 2) lands at (11, 5.5), so mixing up the axes or losing the offset shows.
        QTest::addRow("%s stretched and moved", name)
            << data << Target{QSize(64, 64), QRectF(5, 3, 48, 20)};
    };

    // Inner squares wound the same way as the outer: only the fill rule makes the hole.
    const char* nested = "M1 1h14v14H1zM4 4h8v8H4z";
    // The centre (8, 8) lies inside both squares, which gives it a winding of 2: even, so a hole
    // here, but not zero, so filled in the next sample.
    add("evenodd",
        svg("0 0 16 16", QByteArray("<path fill-rule=\"evenodd\" d=\"") + nested + "\"/>"));
    add("nonzero",
        svg("0 0 16 16", QByteArray("<path fill-rule=\"nonzero\" d=\"") + nested + "\"/>"));
    // Without the attribute, SVG fills by the nonzero rule.
    add("default rule", svg("0 0 16 16", QByteArray("<path d=\"") + nested + "\"/>"));
    add("rotated large arc", svg("0 0 16 16", "<path d=\"M2 8A6 3 30 1 0 14 8Z\"/>"));
    add("rotated small arc", svg("0 0 16 16", "<path d=\"M2 8A6 3 -60 0 1 14 8Z\"/>"));
    // The ends are 12 units apart while the larger radius is 1, so no ellipse of that size reaches
    // both and the radii have to be scaled up. The ".5" also tries a number without a leading
    // zero.
    add("arcs whose radii grow", svg("0 0 16 16", "<path d=\"M2 8A1 .5 20 0 1 14 8Z\"/>"));
    // Arcs of one to four segments each way round, and quarter-turn rotations, whose angles
    // are divided without trigonometry.
    add("three-quarter arc", svg("0 0 16 16", "<path d=\"M8 2A6 6 0 1 1 2 8L8 8Z\"/>"));
    add("quarter arc against the sweep", svg("0 0 16 16", "<path d=\"M8 2A6 6 0 0 0 2 8L8 8Z\"/>"));
    add("half arc", svg("0 0 16 16", "<path d=\"M2 8A6 6 0 0 1 14 8Z\"/>"));
    // The ends are about one unit apart on a circle of radius 6 round (8, 8), and the large-arc
    // flag sends the curve the long way round between them.
    add("nearly whole arc", svg("0 0 16 16", "<path d=\"M8 2A6 6 0 1 0 9 2.08L8 8Z\"/>"));
    add("arc rotated a quarter turn",
        svg("0 0 16 16", "<path d=\"M8 1A3 7 90 0 1 8 15A3 7 -270 0 1 8 1Z\"/>"));
    // The second group of seven numbers has no letter of its own and repeats the relative arc,
    // starting where the first one ended: from 1 to 8, then on to 15.
    add("relative arcs", svg("0 0 16 16", "<path d=\"m1 8a3.5 2 0 0 0 7 0 3.5 5 0 1 1 7 0z\"/>"));
    // T takes its control point by mirroring the last one: (4, 1) about (8, 8) gives (12, 15). The
    // t after it mirrors that again about (15, 8), giving (18, 1).
    add("quadratic chain", svg("0 0 16 16", "<path d=\"M1 8Q4 1 8 8T15 8t-2 6Z\"/>"));
    // S mirrors just the second control point of the curve before: (6, 2) about (8, 8) gives (10,
    // 14).
    add("cubic chain", svg("0 0 16 16", "<path d=\"M1 12C3 2 6 2 8 8S13 14 15 4s-4 8-7 9Z\"/>"));
    // The squares overlap from 5 to 11, where the blue one must win because it comes later.
    add("colours in order", svg("0 0 16 16", "<path fill=\"#f80\" d=\"M1 1h10v10H1z\"/>"
                                             "<path fill=\"#2060c0\" d=\"M5 5h10v10H5z\"/>"));
    // Radii that are whole percentages of the sides, which the SVG renderer keeps exact.
    add("rounded rect with one radius",
        svg("0 0 16 16", "<rect x=\"2\" y=\"3\" width=\"12\" height=\"10\" rx=\"3\" "
                         "fill=\"#c04020\"/>"));
    // A radius that is not given takes the value of the other, so both are 2 here.
    add("rounded rect with ry only",
        svg("0 0 16 16", "<rect x=\"3\" y=\"4\" width=\"10\" height=\"8\" ry=\"2\"/>"));
    // Half of the width is 7, so the rx of 20 is cut to 7, while the ry of 3 stays below its limit
    // of 4.
    add("corners clamped to half the side",
        svg("0 0 16 16", "<rect x=\"1\" y=\"4\" width=\"14\" height=\"8\" rx=\"20\" ry=\"3\"/>"));
    // The view box starts at (-8, -4), so its origin has to be subtracted before scaling. In
    // "M-6-2" the minus sign is all that separates the two numbers.
    add("moved and wide view box",
        svg("-8 -4 32 16", "<path d=\"M-6-2h28v12H-6z\" fill=\"#446688\"/>"
                           "<rect x=\"0\" y=\"0\" width=\"8\" height=\"8\" fill=\"#ffffff\"/>"));
    // The width and height take the place of the view box, as if it were "0 0 20 10". The pair
    // after "19 5" continues the line command without a new letter.
    add("size without a view box",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
        "<path d=\"M1 1L19 5 1 9z\"/></svg>");
}

void VectorIconTest::samplesMatchTheSvgRenderer() {
    QFETCH(QByteArray, data);
    QFETCH(Target, target);

    const VectorIcon icon = VectorIcon::fromData(data);
    QSvgRenderer reference(data);
    QVERIFY(reference.isValid());
    QVERIFY(icon.isValid());
    const QImage ours = drawn(icon, target);
    QVERIFY(hasShape(ours));
    const QString difference = mismatch(ours, drawn(reference, target));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Each row must come out exactly like the plain square in a view box of 0 0 16 16.
void VectorIconTest::ignoresWhatDrawsNothing_data() {
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("declaration, comment and doctype")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n<!-- an icon -->" + square;
    QTest::newRow("title and description")
        << svg("0 0 16 16", "<title>Square</title><desc>A square</desc>"
                            "<path d=\"M2 2h12v12H2z\"><title>side</title></path>");
    QTest::newRow("another vocabulary's elements")
        << svg("0 0 16 16", "<x:notes xmlns:x=\"urn:example\"><x:note/></x:notes>"
                            "<path d=\"M2 2h12v12H2z\"/>");
    // The path with no fill covers the whole view box, so painting it by mistake would be seen at
    // once.
    QTest::newRow("shapes that fill nothing")
        << svg("0 0 16 16", "<path fill=\"none\" d=\"M0 0h16v16H0z\"/><path d=\"\"/>"
                            "<rect width=\"0\" height=\"4\"/><path d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("px lengths without a view box")
        << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16px\" height=\"16\">"
                      "<path d=\"M2 2h12v12H2z\"/></svg>");
}

void VectorIconTest::ignoresWhatDrawsNothing() {
    QFETCH(QByteArray, data);

    const VectorIcon icon = VectorIcon::fromData(data);
    QVERIFY(icon.isValid());
    QCOMPARE(icon.viewBox(), QRectF(0, 0, 16, 16));
    const Target target{QSize(32, 32), QRectF(0, 0, 32, 32)};
    // Both sides are drawn by the icon reader, so this shows that the extras change nothing; the
    // samples test is what holds the reader to the SVG renderer.
    const QString difference =
        mismatch(drawn(icon, target), drawn(VectorIcon::fromData(square), target));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// Some rows are broken XML or broken SVG, others are good SVG that the reader does not take. Both
// must refuse the whole icon rather than draw part of it.
void VectorIconTest::unreadableInputIsInvalid_data() {
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not XML") << QByteArray("M2 2h12v12H2z");
    QTest::newRow("unclosed element")
        << QByteArray("<svg viewBox=\"0 0 16 16\"><path d=\"M2 2h12v12H2z\">");
    QTest::newRow("mismatched end tag")
        << QByteArray("<svg viewBox=\"0 0 16 16\"><path d=\"M2 2h12v12H2z\"></rect></svg>");
    QTest::newRow("content after the root") << square + "<svg/>";
    QTest::newRow("root is not svg")
        << QByteArray("<html viewBox=\"0 0 16 16\"><path d=\"M2 2h12v12H2z\"/></html>");
    QTest::newRow("no size") << QByteArray("<svg><path d=\"M2 2h12v12H2z\"/></svg>");
    QTest::newRow("view box of no width") << svg("0 0 0 16", "<path d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("view box of three numbers") << svg("0 0 16", "<path d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("bad view box number") << svg("0 0 1x 16", "<path d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("unknown path command") << svg("0 0 16 16", "<path d=\"M2 2h12X12H2z\"/>");
    // The line command gets an x of 2 but no y.
    QTest::newRow("truncated number list") << svg("0 0 16 16", "<path d=\"M2 2h12v12L2\"/>");
    // After "1.2" comes ".e3", which has a point and an exponent but no digits.
    QTest::newRow("bad number") << svg("0 0 16 16", "<path d=\"M2 2h12v1.2.e3H2z\"/>");
    QTest::newRow("named colour") << svg("0 0 16 16", "<path fill=\"red\" d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("bad hex colour")
        << svg("0 0 16 16", "<path fill=\"#12345g\" d=\"M2 2h12v12H2z\"/>");
    // The samples use colours of three and six digits; four digits, which CSS reads as a colour
    // with alpha, are refused.
    QTest::newRow("hex colour of four digits")
        << svg("0 0 16 16", "<path fill=\"#1234\" d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("unknown fill rule")
        << svg("0 0 16 16", "<path fill-rule=\"inherit\" d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("unknown element") << svg("0 0 16 16", "<circle cx=\"8\" cy=\"8\" r=\"4\"/>");
    QTest::newRow("group") << svg("0 0 16 16", "<g><path d=\"M2 2h12v12H2z\"/></g>");
    QTest::newRow("shape with a child that draws")
        << svg("0 0 16 16", "<path d=\"M2 2h12v12H2z\"><path d=\"M0 0h1v1z\"/></path>");
    QTest::newRow("transform") << svg("0 0 16 16",
                                      "<path transform=\"scale(2)\" d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("style") << svg("0 0 16 16", "<path style=\"fill:red\" d=\"M2 2h12v12H2z\"/>");
    QTest::newRow("fill on the root")
        << QByteArray("<svg viewBox=\"0 0 16 16\" fill=\"#fff\"><path d=\"M2 2h12v12H2z\"/></svg>");
    QTest::newRow("negative rect width") << svg("0 0 16 16", "<rect width=\"-4\" height=\"4\"/>");
    QTest::newRow("negative corner radius")
        << svg("0 0 16 16", "<rect width=\"4\" height=\"4\" rx=\"-1\"/>");
    QTest::newRow("no shapes") << svg("0 0 16 16", "");
    // Neither shape fills anything: one has no fill and the other moves without drawing. In
    // ignoresWhatDrawsNothing_data() such shapes are accepted because a visible one stands beside
    // them.
    QTest::newRow("only shapes that fill nothing")
        << svg("0 0 16 16", "<path fill=\"none\" d=\"M2 2h12v12H2z\"/><path d=\"M1 1\"/>");
}

void VectorIconTest::unreadableInputIsInvalid() {
    QFETCH(QByteArray, data);

    const VectorIcon icon = VectorIcon::fromData(data);
    QVERIFY(!icon.isValid());
    QVERIFY(icon.viewBox().isEmpty());
    // Painting an invalid icon must be possible and leave the image untouched.
    QVERIFY(drawsNothing(drawn(icon, Target{QSize(16, 16), QRectF(0, 0, 16, 16)})));
}

void VectorIconTest::missingOrEmptyFileIsInvalid() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(!VectorIcon::fromFile(folder.filePath("missing.svg")).isValid());

    QFile empty(folder.filePath("empty.svg"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    // Opening for writing and closing at once leaves a file of no bytes on the disk, a different
    // case from the missing one above.
    empty.close();
    QVERIFY(!VectorIcon::fromFile(empty.fileName()).isValid());

    QFile written(folder.filePath("square.svg"));
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(square);
    // Closing writes out what is still buffered, so the reader below finds the whole icon.
    written.close();
    // A good file in the same folder is read, so the two refusals above come from the files and
    // not from the folder or its path.
    QVERIFY(VectorIcon::fromFile(written.fileName()).isValid());
}

QTEST_MAIN(VectorIconTest)
#include "tst_ui_vector_icon.moc"
