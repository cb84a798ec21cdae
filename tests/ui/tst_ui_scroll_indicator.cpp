/*
 * Checks a scroll bar style that shows a bare handle, without arrow buttons. The Bar fixture joins
 * a ScrollIndicator to a real QScrollBar; tests set its range, page step and value, then ask the
 * style for the resulting rectangles. One test sends mouse events to the shown widget, another
 * paints into an image and reads single pixels. Rectangles describe the bar at the moment of the
 * call, so they must be fetched after the values are set.
 */
#include "brindlecot/ui/ScrollIndicator.h"

#include "brindlecot/ui/Theme.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QtTest>

namespace {

// The expected positions in the tables are worked out for this length and have to change with it.
constexpr int trackLength = 400;

/// A vertical bar of the indicator's width and `trackLength` high.
struct Bar {
    explicit Bar(bool dark = false)
        : indicator(dark) {
        bar.setStyle(&indicator);
        bar.resize(ScrollIndicator::extent, trackLength);
    }

    // Filled by hand because QScrollBar's own initStyleOption is protected. The result is a
    // snapshot and does not follow later changes to the bar.
    QStyleOptionSlider option() const {
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        // Position and value can differ while a handle is dragged with tracking off, so each is
        // copied from its own source.
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.rect = bar.rect();
        return option;
    }

    // Takes a new option on each call, so the rectangle matches the bar's current value.
    QRect rectOf(QStyle::SubControl part) const {
        const QStyleOptionSlider slider = option();
        return indicator.subControlRect(QStyle::CC_ScrollBar, &slider, part, &bar);
    }

    // Declared before bar so that it is destroyed after it: QWidget::setStyle does not take
    // ownership, and the bar must not outlive its style.
    ScrollIndicator indicator;
    QScrollBar bar{Qt::Vertical};
};

} // namespace

class ScrollIndicatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handleFollowsTheVisiblePart_data();
    void handleFollowsTheVisiblePart();
    void noButtonsAtTheEnds();
    void clicksPageAndDragsScroll();
    void paintsOnlyTheHandle_data();
    void paintsOnlyTheHandle();
};

void ScrollIndicatorTest::handleFollowsTheVisiblePart_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("pageStep");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");

    // Content of maximum + pageStep, of which pageStep is visible.
    QTest::newRow("top, a quarter visible") << 300 << 100 << 0 << 0 << 100;
    // 100 of 400 units are visible, so the handle takes a quarter of the 400 pixel track. The
    // remaining 300 pixels are its travel, and the maximum value uses all of it.
    QTest::newRow("bottom, a quarter visible") << 300 << 100 << 300 << 300 << 100;
    // Half is visible: the handle is 200 high with 200 to travel, and value 50 of 100 puts it at
    // 100.
    QTest::newRow("middle, half visible") << 100 << 100 << 50 << 100 << 200;
    // In proportion the handle would be under half a pixel high, so it is held at 24. Its travel
    // has to shrink to match: 400 - 24 = 376 at the bottom.
    QTest::newRow("long content keeps the shortest handle at the top")
        << 100000 << 100 << 0 << 0 << 24;
    QTest::newRow("long content keeps the shortest handle at the bottom")
        << 100000 << 100 << 100000 << 376 << 24;
    QTest::newRow("nothing to scroll fills the track") << 0 << 100 << 0 << 0 << trackLength;
}

void ScrollIndicatorTest::handleFollowsTheVisiblePart() {
    QFETCH(int, maximum);
    QFETCH(int, pageStep);
    QFETCH(int, value);
    QFETCH(int, start);
    QFETCH(int, length);

    Bar bar;
    // The range comes before the value, because setValue clamps to the current range and a new bar
    // ends at 99.
    bar.bar.setRange(0, maximum);
    bar.bar.setPageStep(pageStep);
    bar.bar.setValue(value);

    const QRect handle = bar.rectOf(QStyle::SC_ScrollBarSlider);
    QCOMPARE(handle.top(), start);
    QCOMPARE(handle.height(), length);
    QCOMPARE(handle.width(), ScrollIndicator::extent);
    // The page areas are exactly the track above and below the handle.
    QCOMPARE(bar.rectOf(QStyle::SC_ScrollBarSubPage).height(), start);
    QCOMPARE(bar.rectOf(QStyle::SC_ScrollBarAddPage).top(), start + length);
    // QRect::bottom() is the last row inside, hence 399. For a full-length handle the page area
    // starts at 400 and is empty.
    QCOMPARE(bar.rectOf(QStyle::SC_ScrollBarAddPage).bottom(), trackLength - 1);
}

void ScrollIndicatorTest::noButtonsAtTheEnds() {
    Bar bar;
    bar.bar.setRange(0, 1000);
    bar.bar.setPageStep(100);
    QVERIFY(bar.rectOf(QStyle::SC_ScrollBarAddLine).isEmpty());
    QVERIFY(bar.rectOf(QStyle::SC_ScrollBarSubLine).isEmpty());
    QCOMPARE(bar.rectOf(QStyle::SC_ScrollBarGroove), bar.bar.rect());
    QCOMPARE(bar.bar.sizeHint().width(), ScrollIndicator::extent);
}

void ScrollIndicatorTest::clicksPageAndDragsScroll() {
    Bar bar;
    bar.bar.setRange(0, 1000);
    bar.bar.setPageStep(100);
    bar.bar.setSingleStep(12);
    bar.bar.show();
    // The window has to be on screen before simulated mouse events are sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(&bar.bar));

    // The last pixels of the track page, as the rest of the track does: no hidden arrow.
    QTest::mouseClick(&bar.bar, Qt::LeftButton, {}, QPoint(5, trackLength - 2));
    // One click pages by one pageStep, from 0 to 100.
    QTRY_COMPARE(bar.bar.value(), 100);

    // Returns the handle to the top, where 100 pixels of drag fit well within its travel.
    bar.bar.setValue(0);
    const QRect handle = bar.rectOf(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(&bar.bar, Qt::LeftButton, {}, handle.center());
    QTest::mouseMove(&bar.bar, handle.center() + QPoint(0, 100));
    QTest::mouseRelease(&bar.bar, Qt::LeftButton, {}, handle.center() + QPoint(0, 100));
    QTRY_VERIFY(bar.bar.value() > 0);
    // The drag passes through a whole-number value and back. The handle is about 36 high, so 1000
    // values share some 364 pixels, fine enough to land on the same pixel.
    QCOMPARE(bar.rectOf(QStyle::SC_ScrollBarSlider).top(), handle.top() + 100);
}

void ScrollIndicatorTest::paintsOnlyTheHandle_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void ScrollIndicatorTest::paintsOnlyTheHandle() {
    QFETCH(bool, dark);
    Bar bar(dark);
    bar.bar.setRange(0, 300);
    bar.bar.setPageStep(100);
    // Half of the range centres the 100 pixel handle, leaving bare track on both sides of it for
    // the pixel checks.
    bar.bar.setValue(150);

    const QColor background(1, 2, 3);
    QImage image(bar.bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    {
        // The painter lives in its own block so that it has finished before the image is read.
        QPainter painter(&image);
        const QStyleOptionSlider option = bar.option();
        bar.indicator.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar.bar);
    }

    const QRect handle = bar.rectOf(QStyle::SC_ScrollBarSlider);
    const QColor expected = bar.indicator.handleColor(false);
    // The handle, opaque, in the label colour over the surface; nothing where it is not.
    QCOMPARE(image.pixel(handle.center()), expected.rgb());
    QVERIFY(expected.rgb() != Theme::surface(dark).rgb());
    QCOMPARE(image.pixel(handle.center().x(), handle.top() - 5), background.rgb());
    QCOMPARE(image.pixel(handle.center().x(), handle.bottom() + 5), background.rgb());
    // The handle's rectangle spans the full width, but only a narrower strip of it is painted, so
    // its outermost column keeps the background.
    QCOMPARE(image.pixel(0, handle.center().y()), background.rgb());
    // Round caps: the handle's corners stay unpainted.
    const int inset = (ScrollIndicator::extent - ScrollIndicator::thickness) / 2;
    // The inset leads to the corner of the painted strip, which a square-ended handle would fill.
    QCOMPARE(image.pixel(inset, handle.top() + inset), background.rgb());
}

QTEST_MAIN(ScrollIndicatorTest)
#include "tst_ui_scroll_indicator.moc"
