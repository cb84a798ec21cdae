// Where the tray popup opens: under (or above) the tray icon, at the pointer when the tray
// gives no geometry, and always inside the screen's free area.

#include "brindlecot_direct/PopupPlacement.h"

#include <QTest>

// Each row's expected corner is worked out by hand for the 470 by 560 popup in topLeft(), so
// changing that size means reworking the rows.
class TestPopupPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void topLeft_data();
    void topLeft();
};

void TestPopupPlacement::topLeft_data() {
    QTest::addColumn<QRect>("icon");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");

    // A 32-pixel panel at the top leaves the area below it free, and one at the bottom the area
    // above.
    const QRect belowTopPanel(QPoint(0, 32), QSize(1920, 1048));
    const QRect aboveBottomPanel(QPoint(0, 0), QSize(1920, 1048));
    // Rows with an icon must ignore the pointer: placed from (5, 5), the popup would clamp to x 0
    // and miss the 776 of the first two rows.
    const QPoint farPointer(5, 5);

    // QRect(1000, 4, 24, 24) ends at x 1023, so its centre rounds down to 1011; half the popup's
    // width to the left of that is 776.
    QTest::newRow("under an icon in a top panel")
        << QRect(1000, 4, 24, 24) << farPointer << belowTopPanel << QPoint(1011 - 235, 32);
    QTest::newRow("above an icon in a bottom panel")
        << QRect(1000, 1052, 24, 24) << farPointer << aboveBottomPanel
        << QPoint(1011 - 235, 1048 - 560);
    QTest::newRow("icon at the right edge stays on screen")
        << QRect(1890, 4, 24, 24) << farPointer << belowTopPanel << QPoint(1920 - 470, 32);
    QTest::newRow("icon at the left edge stays on screen")
        << QRect(2, 4, 24, 24) << farPointer << belowTopPanel << QPoint(0, 32);
    QTest::newRow("no geometry: at the pointer")
        << QRect() << QPoint(800, 40) << belowTopPanel << QPoint(800 - 235, 41);
    // Below the pointer the popup would reach down to y 1600 while the area ends at 1047, so it
    // goes above, with its last row at 1039.
    QTest::newRow("no geometry, pointer low: above it")
        << QRect() << QPoint(800, 1040) << aboveBottomPanel << QPoint(800 - 235, 1040 - 560);
    QTest::newRow("no geometry, pointer in a corner")
        << QRect() << QPoint(1919, 1047) << aboveBottomPanel << QPoint(1920 - 470, 1047 - 560);
    QTest::newRow("second screen to the right")
        << QRect(3800, 2, 20, 20) << farPointer << QRect(QPoint(1920, 24), QSize(1920, 1056))
        << QPoint(3840 - 470, 24);
    QTest::newRow("screen smaller than the popup")
        << QRect(300, 2, 20, 20) << farPointer << QRect(QPoint(0, 24), QSize(400, 500))
        << QPoint(0, 24);
}

void TestPopupPlacement::topLeft() {
    QFETCH(QRect, icon);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);

    const QSize popup(470, 560);
    const QPoint placed = PopupPlacement::topLeft(icon, pointer, area, popup);
    QCOMPARE(placed, expected);
    // The 400 by 500 area cannot hold the popup, so that row checks only the corner.
    if (area.width() >= popup.width() && area.height() >= popup.height())
        QVERIFY(area.contains(QRect(placed, popup)));
}

QTEST_GUILESS_MAIN(TestPopupPlacement)
#include "tst_popup_placement.moc"
