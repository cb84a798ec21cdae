/*
 * Checks the appearance code from the rule that picks dark or light, through the desktop's setting
 * read over D-Bus, to the colours and the pixels drawn with them. The decision tests feed tables
 * of values to static functions, while the portal test puts a fake settings service on the session
 * bus and follows a real signal through it. The colour tests compare Theme's answers with fixed
 * values and contrast ratios. The last two render widgets into images and read pixels back, so
 * they depend on fixed sizes and positions.
 */
#include "Contrast.h"

#include "brindlecot/ui/CardSurface.h"
#include "brindlecot/ui/ScrollIndicator.h"
#include "brindlecot/ui/Spinner.h"
#include "brindlecot/ui/SystemColorScheme.h"
#include "brindlecot/ui/Theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include <QVBoxLayout>

namespace {

/// Stands in for the desktop's settings portal on the test's private session bus.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // The value Read() replies with. It must be set before a SystemColorScheme is built, since the
    // test expects the first answer to be there right after construction.
    uint scheme = 0;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        // Any other group or key gets a string instead of a number, so a caller asking for the
        // wrong setting cannot take the reply for a preference.
        if (group != "org.freedesktop.appearance" || key != "color-scheme")
            return QDBusVariant(QVariant(QString()));
        // The number is wrapped twice: a scheme of 1 travels as a variant holding a variant
        // holding uint 1. A reader that unwraps one level is left with another variant, not a
        // number.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(scheme))));
    }
};

QColor rgb(int r, int g, int b) {
    return QColor::fromRgb(r, g, b);
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void darkRule_data();
    void darkRule();
    void systemDecision_data();
    void systemDecision();
    void portalIsReadAndFollowed();
    void colours_data();
    void colours();
    void paletteFollowsTheAppearance();
    void controlEdgesStandOut_data();
    void controlEdgesStandOut();
    void cardBorderStaysInsideTheCard();
    void spinnerDrawsFadingRoundSpokes();
};

// The four rows are the whole truth table: the result is dark when either input is, and light when
// both are off.
void ThemeTest::darkRule_data() {
    QTest::addColumn<bool>("darkSwitch");
    QTest::addColumn<bool>("systemDark");
    QTest::addColumn<bool>("dark");
    QTest::newRow("light, switch off") << false << false << false;
    QTest::newRow("system dark, switch off") << false << true << true;
    QTest::newRow("system light, switch on") << true << false << true;
    QTest::newRow("both dark") << true << true << true;
}

void ThemeTest::darkRule() {
    QFETCH(bool, darkSwitch);
    QFETCH(bool, systemDark);
    QFETCH(bool, dark);
    QCOMPARE(Theme::isDark(darkSwitch, systemDark), dark);
}

// A portal value of 1 means dark and 2 means light, whatever the palette. With 0, no value or a
// text, the window colour decides: white with the text "dark" is still light.
void ThemeTest::systemDecision_data() {
    QTest::addColumn<QVariant>("portal");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<bool>("dark");
    QTest::newRow("portal prefers dark, light palette")
        << QVariant(uint(1)) << QColor(Qt::white) << true;
    QTest::newRow("portal prefers light, dark palette")
        << QVariant(uint(2)) << QColor(Qt::black) << false;
    QTest::newRow("no preference, dark palette") << QVariant(uint(0)) << QColor(30, 30, 30) << true;
    QTest::newRow("no preference, light palette")
        << QVariant(uint(0)) << QColor(240, 240, 240) << false;
    QTest::newRow("wrapped value")
        << QVariant::fromValue(QDBusVariant(QVariant(uint(1)))) << QColor(Qt::white) << true;
    QTest::newRow("no portal, dark palette") << QVariant() << QColor(20, 20, 20) << true;
    QTest::newRow("text instead of number")
        << QVariant(QString("dark")) << QColor(Qt::white) << false;
}

void ThemeTest::systemDecision() {
    QFETCH(QVariant, portal);
    QFETCH(QColor, window);
    QFETCH(bool, dark);
    // The raw reply goes through colorSchemeValue() first, which is what lets the wrapped row give
    // the same answer as the plain number.
    QCOMPARE(SystemColorScheme::decide(SystemColorScheme::colorSchemeValue(portal), window), dark);
}

void ThemeTest::portalIsReadAndFollowed() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("no session bus");
    FakeSettingsPortal portal;
    portal.scheme = 1;
    QVERIFY(bus.registerObject("/org/freedesktop/portal/desktop", &portal,
                               QDBusConnection::ExportAllSlots));
    // The object is registered before the name, so whoever sees the service appear finds something
    // to call at its path.
    QVERIFY(bus.registerService("org.freedesktop.portal.Desktop"));

    SystemColorScheme scheme;
    QVERIFY(scheme.isDark());

    // The spy has to be connected before the signal is sent, or a quick change could be missed and
    // the wait below would run out.
    QSignalSpy changed(&scheme, &SystemColorScheme::isDarkChanged);
    QDBusMessage signal = QDBusMessage::createSignal(
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged");
    // Here the value is wrapped once, unlike the reply of Read(). The fake's own scheme stays at
    // 1, so turning light proves that the value in the signal was used and not a second read.
    signal << QString("org.freedesktop.appearance") << QString("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant(uint(2))));
    QVERIFY(bus.send(signal));
    QVERIFY(changed.wait(10000));
    QVERIFY(!scheme.isDark());
    // The change signal carries the new state as its first argument.
    QCOMPARE(changed.first().first().toBool(), false);

    bus.unregisterService("org.freedesktop.portal.Desktop");
    bus.unregisterObject("/org/freedesktop/portal/desktop");
}

void ThemeTest::colours_data() {
    QTest::addColumn<QColor>("actual");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("surface light") << Theme::surface(false) << QColor(Qt::white);
    QTest::newRow("surface dark") << Theme::surface(true) << rgb(32, 40, 48);
    QTest::newRow("header light") << Theme::headerBackground(false) << rgb(247, 248, 250);
    QTest::newRow("header dark") << Theme::headerBackground(true) << rgb(21, 27, 35);
    QTest::newRow("card light") << Theme::cardSurface(false) << QColor(Qt::white);
    QTest::newRow("card dark") << Theme::cardSurface(true)
                               << QColor::fromRgbF(0.12f, 0.12f, 0.135f);
    QTest::newRow("green") << Theme::green() << QColor::fromRgbF(0.102f, 0.498f, 0.216f);
    QTest::newRow("red") << Theme::red() << QColor::fromRgbF(0.812f, 0.133f, 0.18f);
    QTest::newRow("purple") << Theme::purple() << QColor::fromRgbF(0.51f, 0.314f, 0.875f);
    QTest::newRow("grey") << Theme::grey() << QColor::fromRgbF(0.396f, 0.427f, 0.463f);
    QTest::newRow("amber light") << Theme::amber(false) << rgb(154, 103, 0);
    QTest::newRow("amber dark") << Theme::amber(true) << rgb(210, 153, 34);
    QTest::newRow("brand green") << Theme::brandGreen() << rgb(0, 137, 93);
}

void ThemeTest::colours() {
    QFETCH(QColor, actual);
    QFETCH(QColor, expected);
    // Compared at eight bits a channel, because QColor's own comparison looks at finer stored
    // components, which can differ between a colour given as fractions and one given as whole
    // numbers.
    QCOMPARE(actual.rgba(), expected.rgba());
    // A translucent colour entered in both columns would pass the comparison above, so full
    // opacity is checked on its own.
    QCOMPARE(actual.alpha(), 255);
}

void ThemeTest::paletteFollowsTheAppearance() {
    const QPalette dark = Theme::palette(true);
    const QPalette light = Theme::palette(false);
    QCOMPARE(dark.color(QPalette::Window), Theme::surface(true));
    QCOMPARE(light.color(QPalette::Window), Theme::surface(false));
    // Lightness runs from 0 to 255, so the bounds ask for clearly light text on dark and clearly
    // dark text on light without fixing the exact shade.
    QVERIFY(dark.color(QPalette::WindowText).lightness() > 200);
    QVERIFY(light.color(QPalette::WindowText).lightness() < 60);
    QVERIFY(dark.color(QPalette::ButtonText).lightness() > 200);
}

// Two appearances, three edges and three surfaces give 18 rows, with names such as "accent on
// card, dark".
void ThemeTest::controlEdgesStandOut_data() {
    QTest::addColumn<QColor>("edge");
    QTest::addColumn<QColor>("surface");
    for (const bool dark : {false, true}) {
        const QString theme = dark ? "dark" : "light";
        const QList<std::pair<QString, QColor>> surfaces{
            {"window", Theme::surface(dark)},
            {"card", Theme::cardSurface(dark)},
            {"header", Theme::headerBackground(dark)},
        };
        const ScrollIndicator indicator(dark);
        const QList<std::pair<QString, QColor>> edges{
            // Text field, unchecked checkbox and push button edges.
            {"control border", Theme::controlBorder(dark)},
            // Focus ring, default button, checked checkbox.
            {"accent", Theme::accent(dark)},
            {"scroll handle", indicator.handleColor(false)},
        };
        for (const auto& [edgeName, edge] : edges) {
            for (const auto& [surfaceName, surface] : surfaces) {
                const QString row = edgeName + " on " + surfaceName + ", " + theme;
                QTest::newRow(qPrintable(row)) << edge << surface;
            }
        }
    }
}

void ThemeTest::controlEdgesStandOut() {
    QFETCH(QColor, edge);
    QFETCH(QColor, surface);
    // The ratio is computed from the plain colours, so it describes what is seen only if nothing
    // shines through the edge.
    QCOMPARE(edge.alpha(), 255);
    const double ratio = contrastRatio(edge, surface);
    QVERIFY2(ratio >= 3, qPrintable(QString("contrast %1:1").arg(ratio, 0, 'f', 2)));
}

void ThemeTest::cardBorderStaysInsideTheCard() {
    QWidget host;
    host.setFixedSize(200, 160);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardSurface(24, &host);
    // Magenta is used so that a pixel of the content can be told from the border and the
    // surroundings.
    auto* label = new QLabel("content");
    label->setStyleSheet("background: rgb(255, 0, 255);");
    card->contentLayout()->addWidget(label);
    layout->addWidget(card);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // The margin of 24 is taken off both sides: 200 - 48 = 152 wide and 160 - 48 = 112 high.
    QCOMPARE(card->cardRect(), QRectF(24, 24, 152, 112));
    // The label fills the card, and the border is drawn over its edge (not outside the card).
    const QImage image = host.grab().toImage();
    // The image is in device pixels, so logical points are scaled first: at a ratio of 2, the
    // point (100, 24) is read at (200, 48).
    const qreal ratio = image.devicePixelRatio();
    // Row 24 is the first one inside the card and row 22 lies two above it, both half way along
    // the top edge and so far from the rounded corners.
    const QColor edge = image.pixelColor(int(100 * ratio), int(24 * ratio));
    const QColor outside = image.pixelColor(int(100 * ratio), int(22 * ratio));
    QVERIFY2(edge != QColor(255, 0, 255), "the border should be laid over the content");
    QVERIFY(outside.alpha() < 255 || outside != QColor(255, 0, 255));
    const QColor middle = image.pixelColor(int(100 * ratio), int(80 * ratio));
    QCOMPARE(middle, QColor(255, 0, 255));
}

void ThemeTest::spinnerDrawsFadingRoundSpokes() {
    Spinner spinner;
    QPalette palette = spinner.palette();
    // With black spokes the colour channels carry nothing, and alpha alone tells how strongly a
    // pixel is covered.
    palette.setColor(QPalette::WindowText, Qt::black);
    spinner.setPalette(palette);
    QImage drawn(spinner.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // Empty render flags leave out the window background, which would otherwise fill the
    // transparent image and hide the spokes' alpha.
    spinner.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());

    // The yardstick: eight lines, two pixels wide with round caps, from 0.45 to 0.85 of the
    // radius, each an eighth of a turn on from the one before, fading behind the first.
    QImage expected(spinner.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the pixels are read.
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        // The centre and the radius are both written as 8, so the yardstick fits a spinner of 16
        // by 16 pixels.
        painter.translate(8, 8);
        for (int i = 0; i < 8; ++i) {
            // Spoke 0 has age 0, spoke 7 age 1 and spoke 1 age 7. Their alphas are 1.0, about 0.89
            // and about 0.26, so the strength falls away anticlockwise from the top.
            const int age = (8 - i) % 8;
            QColor colour(Qt::black);
            colour.setAlphaF(float(1.0 - age / 8.0 * 0.85));
            painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
            // Saving and restoring keeps each turn measured from upright; otherwise the angles
            // would add up from spoke to spoke.
            painter.save();
            painter.rotate(45.0 * i);
            painter.drawLine(QPointF(0, -8 * 0.45), QPointF(0, -8 * 0.85));
            painter.restore();
        }
    }
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const int difference =
                std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(expected.pixel(x, y)));
            if (difference > worst) {
                worst = difference;
                worstAt = QPoint(x, y);
            }
        }
    }
    QVERIFY2(worst <= 24, qPrintable(QStringLiteral("alpha differs by %1 at (%2, %3)")
                                         .arg(worst)
                                         .arg(worstAt.x())
                                         .arg(worstAt.y())));
    // The newest spoke points straight up, at full strength.
    QCOMPARE(qAlpha(drawn.pixel(7, 2)) + qAlpha(drawn.pixel(8, 2)) > 200, true);
}

QTEST_MAIN(ThemeTest)
#include "tst_ui_theme.moc"
