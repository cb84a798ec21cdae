// The window service of the widget application on the offscreen platform: a widget's window is
// hidden and brought back through its widget, so that the widget can be shown again afterwards
// (the tray's next click), while a window of no widget is handled directly.

#include "brindlecot/services/ExternalNavigation.h"
#include "brindlecot_direct/WidgetWindowService.h"

#include "support/platform/FakeUrlOpener.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

constexpr int waitLimit = 20000;

std::unique_ptr<QWidget> shownWidget(Qt::WindowFlags flags) {
    auto widget = std::make_unique<QWidget>(nullptr, flags);
    widget->resize(200, 100);
    widget->show();
    return widget;
}

} // namespace

class TestWidgetWindowService : public QObject {
    Q_OBJECT

private:
    WidgetWindowService m_service;

private Q_SLOTS:
    void cleanup() {
        ExternalNavigation::setServices(nullptr, nullptr);
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void hidingGoesThroughTheWidget_data() {
        QTest::addColumn<Qt::WindowFlags>("flags");
        QTest::newRow("popup") << (Qt::Popup | Qt::FramelessWindowHint);
        QTest::newRow("window") << Qt::WindowFlags(Qt::Window);
        QTest::newRow("tool window") << Qt::WindowFlags(Qt::Tool);
    }

    void hidingGoesThroughTheWidget() {
        QFETCH(Qt::WindowFlags, flags);
        const auto widget = shownWidget(flags);
        QVERIFY(QTest::qWaitForWindowExposed(widget.get(), waitLimit));
        const WindowHandle handle = GuiWindowService::handle(widget->windowHandle());
        QCOMPARE(WidgetWindowService::widget(widget->windowHandle()), widget.get());

        m_service.orderOut(handle);
        QVERIFY(!widget->windowHandle()->isVisible());
        // The widget knows it is hidden, so showing it again shows it.
        QVERIFY(widget->isHidden());
        widget->show();
        QVERIFY(widget->isVisible());
        QVERIFY(widget->windowHandle()->isVisible());

        m_service.orderOut(handle);
        m_service.bringBack(handle);
        QVERIFY(widget->isVisible());
        QVERIFY(widget->windowHandle()->isVisible());
        // Brought back through the widget, it hides again through it too.
        widget->hide();
        QVERIFY(!widget->windowHandle()->isVisible());
    }

    void aDialogIsNotTakenForItsParent() {
        const auto parent = shownWidget(Qt::Window);
        auto* dialog = new QDialog(parent.get());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, waitLimit));
        QCOMPARE(WidgetWindowService::widget(dialog->windowHandle()), dialog);
        QCOMPARE(WidgetWindowService::widget(parent->windowHandle()), parent.get());

        m_service.orderOut(GuiWindowService::handle(parent->windowHandle()));
        QVERIFY(parent->isHidden());
    }

    void aWindowOfNoWidgetIsHandledDirectly() {
        QWindow window;
        window.resize(200, 100);
        window.show();
        const WindowHandle handle = GuiWindowService::handle(&window);
        QCOMPARE(WidgetWindowService::widget(&window), nullptr);
        QCOMPARE(WidgetWindowService::widget(nullptr), nullptr);

        m_service.orderOut(handle);
        QVERIFY(!window.isVisible());
        m_service.bringBack(handle);
        QVERIFY(window.isVisible());
        // A handle whose window is gone, and the empty one, do nothing.
        m_service.orderOut({});
        m_service.bringBack({});
    }

    void aHandOverLeavesThePopupReadyToOpenAgain() {
        const auto popup = shownWidget(Qt::Popup | Qt::FramelessWindowHint);
        popup->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), popup->windowHandle(), waitLimit);
        const auto opener = std::make_shared<FakeUrlOpener>();
        ExternalNavigation::setServices(opener, std::make_shared<WidgetWindowService>());

        const QUrl page(QStringLiteral("https://github.com/octo/widgets/pull/7"));
        ExternalNavigation::open(page);
        QCOMPARE(opener->opened(), QList<QUrl>{page});
        QVERIFY(popup->isHidden());

        popup->show();
        QVERIFY(popup->isVisible());
        QVERIFY(popup->windowHandle()->isVisible());
    }
};

QTEST_MAIN(TestWidgetWindowService)
#include "tst_widget_window_service.moc"
