/*
 * Starts a private X server, plays a compositing manager on it and checks that DesktopCompositor
 * sees the compositor selection being taken and given up. The setup keeps the server's display
 * address, and the selection test opens two connections to it, one acting as the manager and one
 * as the asking application. The offscreen check does not use that server, yet it is skipped as
 * well when Xvfb is not installed.
 */
#include "platform/DesktopCompositor.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection connectTo(const QByteArray& display, int* screen) {
    // xcb_connect returns a connection object even on failure, so callers must test it with
    // xcb_connection_has_error; a null check would not notice.
    return {xcb_connect(display.constData(), screen), &xcb_disconnect};
}

xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name) {
    // The reply is allocated with malloc by xcb and belongs to the caller. It is null on failure,
    // which becomes XCB_ATOM_NONE. The 0 in the request creates the atom if it does not exist yet.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

/// The compositor check against a real X server (Xvfb), whose compositing-manager selection
/// the test takes and gives up itself, as a compositing manager does.
class DesktopCompositorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void platformWithoutADesktopHasNone();
    void selectionOwnerIsTheCompositor();

private:
    QProcess m_server;
    QByteArray m_display;
};

void DesktopCompositorTest::initTestCase() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed: there is no X server to ask");
    // With -displayfd the server picks a free display number and writes it to the given
    // descriptor, here standard output.
    m_server.start(xvfb,
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    QVERIFY2(m_server.waitForStarted(30000), qPrintable(m_server.errorString()));
    // Also ends when the server has exited; the line is then empty and the check below prints the
    // server's error output.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine() || m_server.state() != QProcess::Running,
                             60000);
    const QByteArray number = m_server.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), m_server.readAllStandardError().constData());
    // A line of "5" becomes the address ":5".
    m_display = ":" + number;
}

void DesktopCompositorTest::cleanupTestCase() {
    // Covers the skipped setup, where the server was never started.
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    m_server.waitForFinished(10000);
}

void DesktopCompositorTest::platformWithoutADesktopHasNone() {
    QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
    QVERIFY(!DesktopCompositor::isRunning());
    QVERIFY(!DesktopCompositor::ownsSelection(nullptr, 0));
}

void DesktopCompositorTest::selectionOwnerIsTheCompositor() {
    int screen = 0;
    const Connection compositor = connectTo(m_display, &screen);
    QVERIFY(!xcb_connection_has_error(compositor.get()));
    // Starts at an impossible screen, so the comparison below also proves that connecting filled
    // it in.
    int askingScreen = -1;
    const Connection application = connectTo(m_display, &askingScreen);
    QVERIFY(!xcb_connection_has_error(application.get()));
    QCOMPARE(askingScreen, screen);

    QVERIFY(!DesktopCompositor::ownsSelection(application.get(), screen));

    // A compositing manager starts: it owns the selection through a window of its own.
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(compositor.get())).data;
    const xcb_window_t window = xcb_generate_id(compositor.get());
    xcb_create_window(compositor.get(), XCB_COPY_FROM_PARENT, window, root->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // For screen 0 the name is "_NET_WM_CM_S0".
    const xcb_atom_t selection =
        atom(compositor.get(), "_NET_WM_CM_S" + QByteArray::number(screen));
    QVERIFY(selection != XCB_ATOM_NONE);
    xcb_set_selection_owner(compositor.get(), window, selection, XCB_CURRENT_TIME);
    // xcb buffers requests, so without the flush the server might not hear of the new owner. The
    // other connection has no fixed order against this one, hence the retry.
    QVERIFY(xcb_flush(compositor.get()) > 0);
    QTRY_VERIFY(DesktopCompositor::ownsSelection(application.get(), screen));
    // Another screen's selection is another compositor's.
    QVERIFY(!DesktopCompositor::ownsSelection(application.get(), screen + 1));

    // It stops: its window goes, and the selection with it.
    xcb_destroy_window(compositor.get(), window);
    QVERIFY(xcb_flush(compositor.get()) > 0);
    QTRY_VERIFY(!DesktopCompositor::ownsSelection(application.get(), screen));
}

QTEST_MAIN(DesktopCompositorTest)
#include "tst_desktop_compositor.moc"
