/*
 * Checks how resource bundles are located, how icons are painted from them and how bundled fonts
 * are registered and sized. Lookup and font-list tests build temporary directory trees; icon tests
 * use the application's own bundle and count the painted pixels against the tint. Font
 * registration is shared by the whole process, so slot order matters: the check that no file is
 * registered yet has to run before a test that registers them.
 */
#include "brindlecot/ui/AppFonts.h"
#include "brindlecot/ui/AppResources.h"
#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/ResourceIcon.h"
#include "brindlecot/ui/SystemSymbol.h"
#include "brindlecot/ui/TextStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates an empty file and its parent directories, which QFile::open would not make. A failing
// QVERIFY returns from this helper alone, so the caller carries on with the failure recorded.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

/// Counts the pixels that are drawn at all, and those that are not in `tint`.
struct Coverage {
    int drawn = 0;
    // Counts opaque pixels only. A half-transparent edge pixel is stored premultiplied, so the
    // colour read back from it is rounded and may miss the tint without being wrong.
    int foreign = 0;
};

Coverage coverage(const QImage& image, const QColor& tint) {
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            ++result.drawn;
            if (pixel.alpha() == 255 && pixel.rgb() != tint.rgb())
                ++result.foreign;
        }
    }
    return result;
}

// The canvas starts transparent, so alpha above zero marks what the icon drew. `found` must point
// to a bool, which receives the painter's return value.
QImage paintIcon(const QString& name, bool isTemplate, const QColor& tint, bool* found) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    *found = IconPainter::paintResourceIcon(&painter, QRectF(0, 0, 32, 32), name, isTemplate, tint);
    return image;
}

} // namespace

// Qt Test runs the private slots in declaration order and runs a slot with a `_data` partner once
// for each row that partner adds.
class ResourcesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bundleLookup_data();
    void bundleLookup();
    void buildTreeBundleHoldsEveryIcon_data();
    void buildTreeBundleHoldsEveryIcon();
    void templateIconTakesTheTint();
    void ownColourIconKeepsItsColours();
    void missingIconDrawsTheFallback();
    void resourceIconWidgetDrawsAtItsSize();
    void fontFilesAreTakenOnce();
    // Has to stay ahead of fontsNameTheirWeights, which registers the fonts as well and would
    // leave the count at 3 instead of 0.
    void registrationRunsOnce();
    void preferredPointSize_data();
    void preferredPointSize();
    void fontsNameTheirWeights_data();
    void fontsNameTheirWeights();
};

void ResourcesTest::bundleLookup_data() {
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("built");
    QTest::addColumn<QString>("expected");

    // The first two rows keep the lower-ranked places present, so the result shows the order:
    // share, then beside the executable, then the build tree.
    QTest::newRow("installed first") << true << true << true << "share";
    QTest::newRow("beside the executable") << false << true << true << "beside";
    QTest::newRow("build tree last") << false << false << true << "build";
    QTest::newRow("none stops") << false << false << false << "";
}

void ResourcesTest::bundleLookup() {
    QFETCH(bool, installed);
    QFETCH(bool, beside);
    QFETCH(bool, built);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString bin = root.filePath("prefix/bin");
    QDir().mkpath(bin);
    // Only `bin` and `build` go to locate(), so this path must be reached from the executable's
    // directory.
    const QString share = root.filePath("prefix/share/brindlecot/Brindlecot_Brindlecot.bundle");
    const QString besidePath = bin + "/Brindlecot_Brindlecot.bundle";
    const QString build = root.filePath("build/Brindlecot_Brindlecot.bundle");
    if (installed)
        QDir().mkpath(share);
    if (beside)
        QDir().mkpath(besidePath);
    if (built)
        QDir().mkpath(build);

    const auto found = AppResources::locate(bin, build);
    // locate() returns a variant: a ResourceBundle on success or a QString with the error. The
    // message names the beside and build paths but not the share path.
    if (expected.isEmpty()) {
        QVERIFY(std::holds_alternative<QString>(found));
        QCOMPARE(std::get<QString>(found),
                 "could not load resource bundle: from " + besidePath + " or " + build);
        return;
    }
    QVERIFY(std::holds_alternative<ResourceBundle>(found));
    const QString path = std::get<ResourceBundle>(found).path();
    const QString want = expected == "share" ? share : expected == "beside" ? besidePath : build;
    // The found path must come back normalised; a form such as prefix/bin/../share would not
    // match.
    QCOMPARE(path, QDir::cleanPath(want));
}

void ResourcesTest::buildTreeBundleHoldsEveryIcon_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"git-pull-request", "stack", "alert", "code-review", "checklist",
                             "three-bars", "browser", "terminal", "eye", "eye-closed",
                             "brindlecot-zap-inner-light-icon", "brindlecot-zap-black-cutout"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
    for (const char* symbol :
         {"questionmark.square.dashed", "arrow.turn.down.right", "person.badge.key", "tray",
          "exclamationmark.triangle", "person.crop.circle.badge.exclamationmark", "terminal",
          "shippingbox", "checkmark", "doc.on.doc", "arrow.triangle.pull"}) {
        // The row holds the mapped resource name, while its tag keeps the symbol's name. A mapping
        // that yields nothing fails the test before the bundle is asked.
        QTest::newRow(symbol) << SystemSymbol::resourceName(QString::fromLatin1(symbol));
    }
}

void ResourcesTest::buildTreeBundleHoldsEveryIcon() {
    QFETCH(QString, name);
    QVERIFY(!name.isEmpty());
    QVERIFY2(AppResources::bundle().resourcePath(name, "svg").has_value(), qPrintable(name));
    QVERIFY(IconPainter::hasResourceIcon(name));
}

void ResourcesTest::templateIconTakesTheTint() {
    const QColor tint(10, 200, 30);
    bool found = false;
    const QImage image = paintIcon("git-pull-request", true, tint, &found);
    QVERIFY(found);
    const Coverage result = coverage(image, tint);
    // An empty image would have no foreign pixels either, so the drawn ones, out of 1024, are
    // checked first.
    QVERIFY(result.drawn > 50);
    QCOMPARE(result.foreign, 0);
}

void ResourcesTest::ownColourIconKeepsItsColours() {
    const QColor tint(10, 200, 30);
    bool found = false;
    const QImage image = paintIcon("brindlecot-zap-inner-light-icon", false, tint, &found);
    QVERIFY(found);
    const Coverage result = coverage(image, tint);
    QVERIFY(result.drawn > 500);
    // With isTemplate false the tint must not replace the artwork: more than 500 of the 1024
    // pixels have to be opaque and differ from it.
    QVERIFY(result.foreign > 500);
}

void ResourcesTest::missingIconDrawsTheFallback() {
    const QColor tint(200, 0, 0);
    // Starts as true, so the test passes only if paintIcon writes false.
    bool found = true;
    const QImage image = paintIcon("no-such-icon", true, tint, &found);
    QVERIFY(!found);
    QVERIFY(!IconPainter::hasResourceIcon("no-such-icon"));
    QVERIFY(coverage(image, tint).drawn > 20);
}

void ResourcesTest::resourceIconWidgetDrawsAtItsSize() {
    ResourceIcon icon("checklist", true);
    icon.setFixedSize(13, 13);
    icon.setTint(QColor(Qt::blue));
    const QImage image = icon.grab().toImage();
    // grab() renders in device pixels. At a ratio of 2 the image is 26 by 26, which divides back
    // to 13 by 13.
    QCOMPARE(image.size() / image.devicePixelRatio(), QSize(13, 13));
    QVERIFY(coverage(image.convertToFormat(QImage::Format_ARGB32), QColor(Qt::blue)).drawn > 10);
}

void ResourcesTest::fontFilesAreTakenOnce() {
    QTemporaryDir root;
    const QString bundle = root.filePath("Brindlecot_Brindlecot.bundle");
    touch(bundle + "/Fonts/Geist-Regular.ttf");
    touch(bundle + "/Top.ttf");
    QDir().mkpath(bundle + "/Fonts");
    // The link makes one font reachable by two paths, and it has to count once. That leaves two
    // files, since the text file is passed over; the check on the second accepts either path.
    QVERIFY(QFile::link(bundle + "/Top.ttf", bundle + "/Fonts/Top.ttf"));
    touch(bundle + "/notes.txt");

    const QStringList files = AppFonts::bundledFontFiles(ResourceBundle(bundle));
    QCOMPARE(files.size(), 2);
    QCOMPARE(QFileInfo(files.at(0)).fileName(), QString("Geist-Regular.ttf"));
    QVERIFY(files.at(1).endsWith("Top.ttf"));

    QTemporaryDir empty;
    QVERIFY(AppFonts::bundledFontFiles(ResourceBundle(empty.path())).isEmpty());
}

void ResourcesTest::registrationRunsOnce() {
    QCOMPARE(AppFonts::registeredFileCount(), 0);
    AppFonts::registerBundledFonts();
    QCOMPARE(AppFonts::registeredFileCount(), 3);
    QVERIFY(QFontDatabase::families().contains("Geist"));
    AppFonts::registerBundledFonts();
    QCOMPARE(AppFonts::registeredFileCount(), 3);
}

void ResourcesTest::preferredPointSize_data() {
    QTest::addColumn<TextStyle>("style");
    QTest::addColumn<PlatformTextStyle>("platform");
    QTest::addColumn<qreal>("atBody13");

    // Sizes are for a 13 point body font. `title` and `caption` map to the numbered title1 and
    // caption1.
    QTest::newRow("large title") << TextStyle::largeTitle << PlatformTextStyle::largeTitle << 26.0;
    QTest::newRow("title is title 1") << TextStyle::title << PlatformTextStyle::title1 << 22.0;
    QTest::newRow("title 2") << TextStyle::title2 << PlatformTextStyle::title2 << 17.0;
    QTest::newRow("title 3") << TextStyle::title3 << PlatformTextStyle::title3 << 15.0;
    QTest::newRow("headline") << TextStyle::headline << PlatformTextStyle::headline << 13.0;
    QTest::newRow("subheadline") << TextStyle::subheadline << PlatformTextStyle::subheadline
                                 << 11.0;
    QTest::newRow("callout") << TextStyle::callout << PlatformTextStyle::callout << 12.0;
    QTest::newRow("footnote") << TextStyle::footnote << PlatformTextStyle::footnote << 10.0;
    QTest::newRow("caption is caption 1")
        << TextStyle::caption << PlatformTextStyle::caption1 << 10.0;
    QTest::newRow("caption 2") << TextStyle::caption2 << PlatformTextStyle::caption2 << 10.0;
    QTest::newRow("body") << TextStyle::body << PlatformTextStyle::body << 13.0;
}

void ResourcesTest::preferredPointSize() {
    QFETCH(TextStyle, style);
    QFETCH(PlatformTextStyle, platform);
    QFETCH(qreal, atBody13);

    const QFont original = QApplication::font();
    QFont desktop = original;
    desktop.setPointSizeF(13);
    QApplication::setFont(desktop);
    QCOMPARE(TextStyles::platformTextStyle(style), platform);
    QCOMPARE(TextStyles::preferredPointSize(style), atBody13);

    // Sizes follow the desktop's body size.
    desktop.setPointSizeF(26);
    QApplication::setFont(desktop);
    // A body of 26 is twice 13, so the row's size doubles: large title goes from 26 to 52, caption
    // from 10 to 20.
    QCOMPARE(TextStyles::preferredPointSize(style), atBody13 * 2);
    // The application font is global, so the starting one goes back for the tests that follow.
    QApplication::setFont(original);
}

void ResourcesTest::fontsNameTheirWeights_data() {
    QTest::addColumn<AppFont>("font");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("weight");
    QTest::newRow("regular") << AppFont::geist << "Geist" << int(QFont::Normal);
    QTest::newRow("medium") << AppFont::geistMedium << "Geist-Medium" << int(QFont::Medium);
    QTest::newRow("bold") << AppFont::geistBold << "Geist-Bold" << int(QFont::Bold);
}

void ResourcesTest::fontsNameTheirWeights() {
    QFETCH(AppFont, font);
    QFETCH(QString, name);
    QFETCH(int, weight);
    // A repeated registration changes nothing, and calling it here lets this test run by itself.
    AppFonts::registerBundledFonts();
    QCOMPARE(TextStyles::name(font), name);
    const QFont made = TextStyles::font(font, TextStyle::caption);
    QCOMPARE(made.pointSizeF(), TextStyles::preferredPointSize(TextStyle::caption));
    // QFontInfo describes the font actually matched, not the one requested, so a substitute family
    // or weight would show up here.
    const QFontInfo info(made);
    QCOMPARE(info.family(), QString("Geist"));
    QCOMPARE(int(info.weight()), weight);
}

QTEST_MAIN(ResourcesTest)
#include "tst_ui_resources.moc"
