// The window service on real QtGui windows (offscreen platform): which window stands for the
// focused one, which is hidden when nothing has the focus, and hiding and bringing back.

#include "platform/GuiWindowService.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

constexpr int waitLimit = 20000;

// Returns the window still hidden. The caller owns it; a transient parent only relates two windows
// and does not own its child, so each needs its own pointer. The object name is what the tests
// compare.
std::unique_ptr<QWindow> makeWindow(const char* name, Qt::WindowFlags flags = Qt::Window,
                                    QWindow* transientParent = nullptr) {
    auto window = std::make_unique<QWindow>();
    window->setObjectName(QString::fromLatin1(name));
    window->setFlags(flags);
    window->setTransientParent(transientParent);
    window->resize(200, 100);
    return window;
}

} // namespace

class TestGuiWindowService : public QObject {
    Q_OBJECT

private:
    GuiWindowService m_service;

private Q_SLOTS:
    void cleanup() {
        // Every test builds its own windows; none may be left to confuse the next one.
        QCOMPARE(QGuiApplication::topLevelWindows().size(), 0);
    }

    void noWindowsNoHandles() {
        QVERIFY(!m_service.keyWindowOrSheetParent());
        QVERIFY(!m_service.firstVisibleFocusableWindow());
        // Operations on the empty handle do nothing.
        m_service.orderOut({});
        m_service.bringBack({});
    }

    void theFocusedWindowOrTheWindowItIsAttachedTo_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("expected");
        // In each row the window at the top of the transient chain is expected: inner leads to
        // dialog and then to popup, so one step up would not be enough for the third row. The
        // loose window has no parent and stands for itself.
        QTest::newRow("main window") << QStringLiteral("popup") << QStringLiteral("popup");
        QTest::newRow("dialog attached to it")
            << QStringLiteral("dialog") << QStringLiteral("popup");
        QTest::newRow("dialog on the dialog") << QStringLiteral("inner") << QStringLiteral("popup");
        QTest::newRow("unattached window") << QStringLiteral("loose") << QStringLiteral("loose");
    }

    void theFocusedWindowOrTheWindowItIsAttachedTo() {
        QFETCH(QString, focused);
        QFETCH(QString, expected);
        // Parents are made before their children, so the children are destroyed first when the
        // locals go out of scope.
        const auto popup = makeWindow("popup", Qt::Window | Qt::FramelessWindowHint);
        const auto dialog = makeWindow("dialog", Qt::Dialog, popup.get());
        const auto inner = makeWindow("inner", Qt::Dialog, dialog.get());
        const auto loose = makeWindow("loose");
        const QList<QWindow*> windows{popup.get(), dialog.get(), inner.get(), loose.get()};
        for (QWindow* window : windows)
            window->show();

        QWindow* target = nullptr;
        for (QWindow* window : windows) {
            if (window->objectName() == focused)
                target = window;
        }
        QVERIFY(target != nullptr);
        target->requestActivate();
        // Focus changes asynchronously after requestActivate(), so asking the service before this
        // wait could still see another window.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), target, waitLimit);

        QWindow* found = GuiWindowService::window(m_service.keyWindowOrSheetParent());
        QVERIFY(found != nullptr);
        QCOMPARE(found->objectName(), expected);
    }

    void firstShownWindowThatCanTakeTheFocus() {
        // This window and the next two are each unfit for one reason: never shown, a tooltip, or
        // refusing focus. They come before the fit ones, so a search that missed a condition would
        // return one of them.
        const auto hidden = makeWindow("hidden");
        const auto tooltip = makeWindow("tooltip", Qt::ToolTip);
        const auto passive = makeWindow("passive", Qt::Window | Qt::WindowDoesNotAcceptFocus);
        const auto first = makeWindow("first", Qt::Window | Qt::FramelessWindowHint);
        const auto second = makeWindow("second");
        tooltip->show();
        passive->show();
        first->show();
        second->show();

        QWindow* found = GuiWindowService::window(m_service.firstVisibleFocusableWindow());
        QVERIFY(found != nullptr);
        QCOMPARE(found->objectName(), QStringLiteral("first"));

        // Hiding the first match must move the answer on to the next shown window, which proves
        // that visibility is looked up on each call.
        first->hide();
        found = GuiWindowService::window(m_service.firstVisibleFocusableWindow());
        QVERIFY(found != nullptr);
        QCOMPARE(found->objectName(), QStringLiteral("second"));
    }

    void hideAndBringBack() {
        const auto popup = makeWindow("popup");
        const auto other = makeWindow("other");
        popup->show();
        other->show();
        popup->requestActivate();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), popup.get(), waitLimit);

        // Taken while popup has the focus; afterwards the handle alone identifies the window,
        // whatever is focused.
        const WindowHandle handle = m_service.keyWindowOrSheetParent();
        m_service.orderOut(handle);
        QVERIFY(!popup->isVisible());
        // Hidden, not closed: the same window comes back.
        QCOMPARE(GuiWindowService::window(handle), popup.get());

        // Gives the focus to the other window first, so the last check can only pass if bringing
        // popup back also activates it and does not merely show it.
        other->requestActivate();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), other.get(), waitLimit);
        m_service.bringBack(handle);
        QVERIFY(popup->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), popup.get(), waitLimit);
    }

    void aHandleOutlivingItsWindowIsHarmless() {
        // Not const, unlike in the other tests, because the window is destroyed midway while its
        // handle is kept.
        auto window = makeWindow("gone");
        window->show();
        const WindowHandle handle = GuiWindowService::handle(window.get());
        QCOMPARE(GuiWindowService::window(handle), window.get());
        window.reset();
        QCOMPARE(GuiWindowService::window(handle), nullptr);

        // A window made afterwards (perhaps at the same address) does not answer to it.
        const auto later = makeWindow("later");
        later->show();
        // Handles must differ even if the allocator reuses the address, so a handle cannot rest on
        // the bare pointer value.
        QVERIFY(GuiWindowService::handle(later.get()) != handle);
        QCOMPARE(GuiWindowService::window(handle), nullptr);
        m_service.orderOut(handle);
        m_service.bringBack(handle);
        // Still visible after orderOut() with the old handle, so the call did not fall on the
        // newer window.
        QVERIFY(later->isVisible());
    }
};

QTEST_MAIN(TestGuiWindowService)
#include "tst_gui_window_service.moc"
