// The bundle's icons as QtSvg draws them into the cached pixmaps: every bundled icon draws a
// shape, a template takes only the tint (outlines in currentColor and roots with fill="none"
// included), and a pixmap is kept per name, size, colour and device pixel ratio.

#include "brindlecot/ui/AppResources.h"
#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/IconPixmapCache.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

/// Pixels drawn at all, fully opaque, left clear, opaque ones not in the tint, and the
/// greatest alpha.
struct Coverage {
    int drawn = 0;
    int opaque = 0;
    int clear = 0;
    int foreign = 0;
    int strongest = 0;
};

// Walks the pixels one by one in ARGB32, where colour is stored apart from alpha and can be
// compared directly. A pixel is either clear or drawn, so those two add up to the pixel count, and
// the opaque ones are a subset of the drawn. A null pixmap has no pixels and leaves every count at
// 0.
Coverage coverage(const QPixmap& pixmap, const std::optional<QColor>& tint) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                ++result.clear;
                continue;
            }
            ++result.drawn;
            result.strongest = qMax(result.strongest, pixel.alpha());
            // Translucent pixels are left out of the colour check: turning premultiplied values
            // back to plain colour rounds them, so a correct edge pixel can differ slightly from
            // the tint.
            if (pixel.alpha() < 255)
                continue; // antialiased edge
            ++result.opaque;
            // QColor::rgb() reports full alpha whatever the colour's own alpha, so this compares
            // red, green and blue alone. Without a tint nothing counts as foreign and the field
            // stays 0.
            if (tint && pixel.rgb() != tint->rgb())
                ++result.foreign;
        }
    }
    return result;
}

/// A bundle in a temporary folder, holding the SVG files it is given by name.
class FixtureBundle {
public:
    // The key is the file name without its suffix: "icon" is written as icon.svg. A file that
    // cannot be opened is left out, and the test then sees an icon that does not exist.
    explicit FixtureBundle(const QHash<QString, QByteArray>& files) {
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            QFile file(m_folder.filePath(it.key() + QStringLiteral(".svg")));
            if (file.open(QIODevice::WriteOnly))
                file.write(it.value());
        }
    }
    // The bundle is made from the folder's path, and QTemporaryDir deletes the folder when the
    // fixture goes, so the fixture has to outlive whatever reads from the bundle.
    ResourceBundle bundle() const { return ResourceBundle(m_folder.path()); }

private:
    QTemporaryDir m_folder;
};

// The attributes go inside the opening svg tag and the body between the tags. The drawing is 16
// units wide, so at 32 px one unit covers two pixels.
QByteArray svg(const char* rootAttributes, const char* body) {
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                      "viewBox=\"0 0 16 16\" ") +
           rootAttributes + ">" + body + "</svg>";
}

// Three different channel values, so that swapped channels or leftover black cannot pass for the
// tint. It is fully opaque, which the checks on opaque pixels rely on.
const QColor tint(10, 200, 30);

} // namespace

// Lets an optional colour travel as a column of test data. The macro specialises a Qt template, so
// it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QColor>)

class IconsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls the slot ending in _data first and then runs the slot of the same name without
    // the suffix once per row added there.
    void everyBundledIconDraws_data();
    void everyBundledIconDraws();
    void outlinesAndCurrentColourDraw_data();
    void outlinesAndCurrentColourDraw();
    void pixmapSizes_data();
    void pixmapSizes();
    void pixmapIsKeptPerNameSizeColourAndRatio_data();
    void pixmapIsKeptPerNameSizeColourAndRatio();
    void unreadableIconsGiveNothing_data();
    void unreadableIconsGiveNothing();
    void painterDrawsAtTheDeviceRatio();
};

void IconsTest::everyBundledIconDraws_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("isTemplate");

    const QDir bundle(AppResources::bundle().path());
    const QStringList files = bundle.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    // Three known files are looked for before any row is built, so a wrong or empty bundle folder
    // shows up as a failure that prints the path and the files found.
    QVERIFY2(files.contains("brindlecot-zap-black-cutout.svg") &&
                 files.contains("brindlecot-zap-inner-light-icon.svg") &&
                 files.contains("git-pull-request.svg"),
             qPrintable(bundle.path() + ": " + files.join(", ")));
    for (const QString& file : files) {
        // Cuts the last suffix alone, which gives the name the cache is asked for:
        // git-pull-request.svg becomes "git-pull-request", and dots earlier in a name would stay.
        const QString name = QFileInfo(file).completeBaseName();
        // Six rows per icon, three sizes times two colour modes, tagged like "git-pull-request at
        // 16 px, template".
        for (const int size : {16, 32, 64}) {
            for (const bool isTemplate : {true, false}) {
                QTest::addRow("%s at %d px, %s", qPrintable(name), size,
                              isTemplate ? "template" : "own colours")
                    << name << size << isTemplate;
            }
        }
    }
}

void IconsTest::everyBundledIconDraws() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(bool, isTemplate);

    IconPixmapCache cache(AppResources::bundle());
    QVERIFY(cache.hasIcon(name));
    // An empty optional asks for the icon in its own colours. The count of foreign pixels at the
    // end is then 0 by definition, so that comparison carries weight for the template rows.
    const std::optional<QColor> colour = isTemplate ? std::optional(tint) : std::nullopt;
    const QPixmap pixmap = cache.pixmap(name, QSize(size, size), colour, 1.0);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), QSize(size, size));
    // A shape: neither nothing nor a filled square.
    const Coverage result = coverage(pixmap, colour);
    QVERIFY2(
        result.opaque > 0 && result.clear > 0,
        qPrintable(QStringLiteral("%1 opaque, %2 clear").arg(result.opaque).arg(result.clear)));
    QCOMPARE(result.foreign, 0);
}

void IconsTest::outlinesAndCurrentColourDraw_data() {
    QTest::addColumn<QByteArray>("file");
    // Pixels of the 32 px drawing that the shapes cover, and that they leave clear.
    QTest::addColumn<QPoint>("drawnAt");
    // The points are in pixels of the 32 px drawing, twice the SVG units.
    QTest::addColumn<QPoint>("clearAt");

    // The stroke reaches one unit to either side of its path. The middle line at y = 8 covers
    // units 7 to 9, pixels 14 to 18, so (16, 16) is on it. The square's top edge ends at unit 4,
    // pixel 8, so (16, 11) lies between the two and stays clear unless the square is filled.
    QTest::newRow("root fill none, stroked in currentColor")
        << svg("fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\"",
               "<path d=\"M3 3h10v10H3z\"/><path d=\"M5 8h6\"/>")
        << QPoint(16, 16) << QPoint(16, 11);
    // The ring covers radii 4 to 6 around the centre. Its top spans units 2 to 4, pixels 4 to 8,
    // which holds (16, 6); the centre (16, 16) is clear because the root's fill="none" is
    // inherited.
    QTest::newRow("root fill none, shapes stroked one by one")
        << svg("fill=\"none\"", "<circle cx=\"8\" cy=\"8\" r=\"5\" stroke=\"currentColor\" "
                                "stroke-width=\"2\" stroke-linecap=\"round\"/>")
        << QPoint(16, 6) << QPoint(16, 16);
    // The left bar spans pixels 4 to 14 across and 4 to 28 down, so (8, 16) is inside. The small
    // square ends at pixel 14 down, so (22, 22) is below it.
    QTest::newRow("root fill currentColor")
        << svg("fill=\"currentColor\"", "<path d=\"M2 2h5v12H2z\"/><rect x=\"9\" y=\"2\" "
                                        "width=\"5\" height=\"5\" rx=\"1\"/>")
        << QPoint(8, 16) << QPoint(22, 22);
    // Moved by one unit, the bar spans pixels 4 to 16 across and 4 to 28 down. Unmoved it would
    // end at 14 and 26, so (15, 27) is drawn only if the transform is applied. The red has to give
    // way to the tint.
    QTest::newRow("group, transform and named colour")
        << svg("", "<g transform=\"translate(1 1)\" fill=\"red\"><path d=\"M1 1h6v12H1z\"/></g>")
        << QPoint(15, 27) << QPoint(24, 16);
}

void IconsTest::outlinesAndCurrentColourDraw() {
    QFETCH(QByteArray, file);
    QFETCH(QPoint, drawnAt);
    QFETCH(QPoint, clearAt);

    const FixtureBundle fixture({{QStringLiteral("icon"), file}});
    IconPixmapCache cache(fixture.bundle());
    QVERIFY(cache.hasIcon(QStringLiteral("icon")));

    const QPixmap pixmap = cache.pixmap(QStringLiteral("icon"), QSize(32, 32), tint, 1.0);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.pixelColor(drawnAt), tint);
    QCOMPARE(image.pixelColor(clearAt).alpha(), 0);
    const Coverage tinted = coverage(pixmap, tint);
    QVERIFY2(
        tinted.opaque > 20 && tinted.clear > 20,
        qPrintable(QStringLiteral("%1 opaque, %2 clear").arg(tinted.opaque).arg(tinted.clear)));
    QCOMPARE(tinted.foreign, 0);

    // Drawn again from the same cache in its own colours, the icon must have as many opaque pixels
    // as before: the tint changes the colour and not the shape.
    const Coverage own = coverage(
        cache.pixmap(QStringLiteral("icon"), QSize(32, 32), std::nullopt, 1.0), std::nullopt);
    QCOMPARE(own.opaque, tinted.opaque);
}

void IconsTest::pixmapSizes_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<qreal>("ratio");
    // The pixel size divided by the ratio: 26 / 2.0 = 13 and 20 / 1.25 = 16. The default QSizeF
    // has negative sides and so counts as empty, which marks the row that expects no pixmap.
    QTest::addColumn<QSizeF>("drawnSize");

    QTest::newRow("badge") << QSize(13, 13) << 1.0 << QSizeF(13, 13);
    QTest::newRow("badge at twice the density") << QSize(26, 26) << 2.0 << QSizeF(13, 13);
    QTest::newRow("fractional scale") << QSize(20, 20) << 1.25 << QSizeF(16, 16);
    QTest::newRow("stretched") << QSize(32, 16) << 1.0 << QSizeF(32, 16);
    QTest::newRow("empty") << QSize(0, 16) << 1.0 << QSizeF();
}

void IconsTest::pixmapSizes() {
    QFETCH(QSize, pixels);
    QFETCH(qreal, ratio);
    QFETCH(QSizeF, drawnSize);

    IconPixmapCache cache(AppResources::bundle());
    const QPixmap pixmap = cache.pixmap(QStringLiteral("git-pull-request"), pixels, tint, ratio);
    if (drawnSize.isEmpty()) {
        QVERIFY(pixmap.isNull());
        return;
    }
    QCOMPARE(pixmap.size(), pixels);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    QCOMPARE(pixmap.deviceIndependentSize(), drawnSize);
    QVERIFY(coverage(pixmap, tint).opaque > 0);
}

// Each row is a second request, set against a first one for git-pull-request at 16 by 16 in the
// tint at ratio 1.0. Apart from the first row, each differs from it in one respect.
void IconsTest::pixmapIsKeptPerNameSizeColourAndRatio_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<std::optional<QColor>>("colour");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("same");

    const QString name = QStringLiteral("git-pull-request");
    const std::optional<QColor> colour = tint;
    QTest::newRow("same request") << name << QSize(16, 16) << colour << 1.0 << true;
    QTest::newRow("other name") << QStringLiteral("stack") << QSize(16, 16) << colour << 1.0
                                << false;
    QTest::newRow("other size") << name << QSize(13, 13) << colour << 1.0 << false;
    QTest::newRow("other colour") << name << QSize(16, 16)
                                  << std::optional<QColor>(QColor(200, 10, 30)) << 1.0 << false;
    // Same red, green and blue as the tint and only the alpha lowered, so a key made from the RGB
    // value alone would hand back the opaque pixmap.
    QTest::newRow("other alpha") << name << QSize(16, 16)
                                 << std::optional<QColor>(QColor(10, 200, 30, 128)) << 1.0 << false;
    QTest::newRow("own colours") << name << QSize(16, 16) << std::optional<QColor>() << 1.0
                                 << false;
    QTest::newRow("other ratio") << name << QSize(16, 16) << colour << 2.0 << false;
}

void IconsTest::pixmapIsKeptPerNameSizeColourAndRatio() {
    QFETCH(QString, name);
    QFETCH(QSize, pixels);
    QFETCH(std::optional<QColor>, colour);
    QFETCH(qreal, ratio);
    QFETCH(bool, same);

    IconPixmapCache cache(AppResources::bundle());
    const QPixmap first =
        cache.pixmap(QStringLiteral("git-pull-request"), QSize(16, 16), tint, 1.0);
    const QPixmap second = cache.pixmap(name, pixels, colour, ratio);
    QVERIFY(!first.isNull() && !second.isNull());
    // Copies of a QPixmap that share their data have the same cacheKey, so equal keys mean the
    // kept pixmap was returned and not one drawn alike.
    QCOMPARE(second.cacheKey() == first.cacheKey(), same);
    // What was asked for, not a pixmap kept for another request.
    QCOMPARE(second.size(), pixels);
    QCOMPARE(second.devicePixelRatio(), ratio);
    const Coverage drawn = coverage(second, colour);
    QCOMPARE(drawn.foreign, 0);
    // The strongest pixel should have the alpha of the colour asked for, 128 in the "other alpha"
    // row and 255 for own colours, with one step of leeway for rounding.
    QVERIFY(qAbs(drawn.strongest - (colour ? colour->alpha() : 255)) <= 1);
    // Asked again, each one is kept.
    QCOMPARE(cache.pixmap(name, pixels, colour, ratio).cacheKey(), second.cacheKey());
    // The first request is repeated after the second was stored, so a cache that held just the
    // latest pixmap would fail here.
    QCOMPARE(cache.pixmap(QStringLiteral("git-pull-request"), QSize(16, 16), tint, 1.0).cacheKey(),
             first.cacheKey());
}

void IconsTest::unreadableIconsGiveNothing_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("no such file") << QStringLiteral("missing");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("not SVG") << QStringLiteral("text");
    QTest::newRow("broken XML") << QStringLiteral("broken");
}

// The fixture holds three files, and "missing" is not among them. One is empty, one is bare path
// data without markup, and one leaves its tags open. The cache must both deny having the icon and
// return a null pixmap, with a tint and without.
void IconsTest::unreadableIconsGiveNothing() {
    QFETCH(QString, name);

    const FixtureBundle fixture({{QStringLiteral("empty"), QByteArray()},
                                 {QStringLiteral("text"), QByteArray("M2 2h12v12H2z")},
                                 {QStringLiteral("broken"), QByteArray("<svg viewBox=\"0 0 16 "
                                                                       "16\"><path d=\"M2 2\">")}});
    IconPixmapCache cache(fixture.bundle());
    QVERIFY(!cache.hasIcon(name));
    QVERIFY(cache.pixmap(name, QSize(16, 16), tint, 1.0).isNull());
    QVERIFY(cache.pixmap(name, QSize(16, 16), std::nullopt, 1.0).isNull());
}

void IconsTest::painterDrawsAtTheDeviceRatio() {
    // Painted on a surface of twice the density, the icon comes from the pixmap of that
    // density, not from a blurred one of half the pixels.
    QImage surface(32, 32, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is made, so that painting is in logical units: the 32 px surface
    // measures 16 by 16, which is the rectangle passed below.
    surface.setDevicePixelRatio(2);
    surface.fill(Qt::transparent);
    {
        // The inner block ends the painter before the surface is read.
        QPainter painter(&surface);
        QVERIFY(IconPainter::paintResourceIcon(&painter, QRectF(0, 0, 16, 16),
                                               QStringLiteral("checklist"), true, tint));
    }
    // The same icon taken straight from the shared cache at 32 px and ratio 2.0. Painting must
    // copy it pixel for pixel, since any scaling on the way would change the edges.
    const QImage expected = IconPixmapCache::shared()
                                .pixmap(QStringLiteral("checklist"), QSize(32, 32), tint, 2.0)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(surface.size(), expected.size());
    QCOMPARE(surface.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
}

// Supplies main() with the application object that QPixmap needs.
QTEST_MAIN(IconsTest)
#include "tst_ui_icons.moc"
