// The tray icon's face: the bundle's pull-request glyph as a template in a colour that reads
// on the panel of either colour scheme, and the accessible name "Brindlecot".

#include "brindlecot/ui/IconPainter.h"
#include "brindlecot/ui/SystemColorScheme.h"
#include "brindlecot_direct/BrindlecotMenuLabel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QTest>

class TestTrayLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconIsTintedTemplate_data();
    void iconIsTintedTemplate();
    void dressesTrayIcon();
    void applicationIconRenders();
};

void TestTrayLabel::iconIsTintedTemplate_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");

    for (const bool dark : {false, true}) {
        for (const int size : {16, 22, 40, 48}) {
            QTest::addRow("%s scheme, %d px", dark ? "dark" : "light", size) << dark << size << 1.0;
        }
        for (const qreal ratio : {1.5, 2.0}) {
            QTest::addRow("%s scheme, 22 px at %g times the density", dark ? "dark" : "light",
                          ratio)
                << dark << 22 << ratio;
        }
    }
}

void TestTrayLabel::iconIsTintedTemplate() {
    QFETCH(bool, dark);
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    QVERIFY2(IconPainter::hasResourceIcon(BrindlecotMenuLabel::iconName()),
             "the bundle has the tray glyph");

    const QColor tint = BrindlecotMenuLabel::tint(dark);
    // It must stand out from the panel colour that the scheme implies.
    const QColor panel = dark ? QColor(0x24, 0x24, 0x24) : QColor(0xf6, 0xf5, 0xf4);
    QVERIFY(qAbs(tint.lightness() - panel.lightness()) > 128);

    const QPixmap pixmap = BrindlecotMenuLabel::icon(dark).pixmap(QSize(size, size), ratio);
    // Sharp on a dense panel: as many device pixels as the panel has, no more and no fewer.
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(size, size));
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    size = image.width();
    int opaque = 0;
    int transparent = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                ++transparent;
                continue;
            }
            if (pixel.alpha() < 250)
                continue; // antialiased edge
            ++opaque;
            QCOMPARE(pixel.rgb(), tint.rgb());
        }
    }
    // A glyph, not a filled square and not nothing.
    QVERIFY(opaque > size);
    QVERIFY(transparent > size * size / 3);
}

void TestTrayLabel::dressesTrayIcon() {
    QSystemTrayIcon trayIcon;
    SystemColorScheme scheme;
    BrindlecotMenuLabel label(&trayIcon, &scheme);

    QCOMPARE(trayIcon.toolTip(), QStringLiteral("Brindlecot"));
    QVERIFY(!trayIcon.icon().isNull());
    QCOMPARE(trayIcon.icon().pixmap(16, 16).toImage(),
             BrindlecotMenuLabel::icon(scheme.isDark()).pixmap(16, 16).toImage());
}

void TestTrayLabel::applicationIconRenders() {
    // The icon that the desktop entry names, as install puts it in the icon theme.
    const QString path =
        qEnvironmentVariable("BRINDLECOT_SOURCE_DIR") +
        QStringLiteral("/src/brindlecot_direct/desktop/app.brindlecot.Brindlecot.svg");
    QSvgRenderer svg(path);
    QVERIFY2(svg.isValid(), qPrintable(path));
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    QVERIFY(image.pixelColor(32, 10).alpha() > 0);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

QTEST_MAIN(TestTrayLabel)
#include "tst_tray_label.moc"
