// The application object on the offscreen platform: start-up order (fonts before the window),
// the update command's enabled state reaching both the tray menu and the window, the tray
// menu's items, and the popup's opening, closing and placement. gh talks only to the fake
// GitHub server here.

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/PullRequestMenuView.h"
#include "brindlecot/ui/TextStyle.h"
#include "brindlecot_direct/BrindlecotDirectApp.h"
#include "brindlecot_direct/BrindlecotMenuContent.h"
#include "brindlecot_direct/UpdateManager.h"
#include "support/github/GhTestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include <memory>

namespace {

constexpr int waitLimit = 60000;

/// Clicks the tray icon, as far as the popup knows, until it is open: a click right after
/// it closed is taken for the closing click's own report and ignored.
bool openPopup(BrindlecotMenuContent* popup, const QRect& icon, const QPoint& pointer) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < waitLimit) {
        if (!popup->isVisible())
            popup->toggle(icon, pointer);
        if (popup->isVisible())
            return true;
        QTest::qWait(20);
    }
    return false;
}

} // namespace

class TestBrindlecotApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fontsAreRegisteredBeforeTheWindow();
    void updateCommandFollowsManager();
    void trayMenuItems();
    void popupOpensAndCloses_data();
    void popupOpensAndCloses();

private:
    std::unique_ptr<GhTestEnvironment> m_gh;
    std::unique_ptr<BrindlecotDirectApp> m_app;
    bool m_geistInstalledBefore = false;
};

void TestBrindlecotApp::initTestCase() {
    m_gh = std::make_unique<GhTestEnvironment>();
    QVERIFY2(m_gh->isValid(), qPrintable(m_gh->errorString()));
    m_geistInstalledBefore = QFontDatabase::families().contains(QStringLiteral("Geist"));
    m_app = std::make_unique<BrindlecotDirectApp>();
}

void TestBrindlecotApp::cleanupTestCase() {
    // Let the refresh that the popup's showings started finish its gh run, and the model's
    // tasks end after the model, before the fake GitHub server goes.
    PullRequestMenuModel* model = m_app->content()->menuView()->model();
    QTRY_VERIFY_WITH_TIMEOUT(!model->isRefreshing(), waitLimit);
    m_app.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    m_gh.reset();
}

void TestBrindlecotApp::fontsAreRegisteredBeforeTheWindow() {
    if (m_geistInstalledBefore)
        qInfo("Geist is installed on this system; the bundle's registration cannot be told apart");
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Geist")));
    const QFont font = m_app->content()->font();
    QCOMPARE(font.family(), QStringLiteral("Geist"));
    QCOMPARE(font.pointSizeF(), TextStyles::preferredPointSize(TextStyle::body));
    // The window inside inherits it.
    QCOMPARE(m_app->content()->menuView()->font().family(), QStringLiteral("Geist"));
}

void TestBrindlecotApp::updateCommandFollowsManager() {
    // The manager learns through the event loop that its updater has started; until then the
    // command is off everywhere, and the same state reaches the tray menu and the window.
    UpdateManager* manager = m_app->updateManager();
    QTRY_VERIFY_WITH_TIMEOUT(manager->canCheckForUpdates(), waitLimit);
    QVERIFY(m_app->checkForUpdatesAction()->isEnabled());
    QVERIFY(m_app->content()->menuView()->canCheckForUpdates());
}

void TestBrindlecotApp::trayMenuItems() {
    QMenu* menu = m_app->trayIcon()->contextMenu();
    QVERIFY(menu);
    QStringList items;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            items.append(action->text());
    }
    const QStringList expected{QStringLiteral("Check for Updates…"), QStringLiteral("Quit")};
    QCOMPARE(items, expected);
    QCOMPARE(m_app->trayIcon()->toolTip(), QStringLiteral("Brindlecot"));
}

void TestBrindlecotApp::popupOpensAndCloses_data() {
    QTest::addColumn<QRect>("icon");
    QTest::addColumn<QPoint>("pointer");

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("under an icon") << QRect(area.right() - 40, area.top(), 22, 22) << QPoint(0, 0);
    QTest::newRow("no tray geometry: at the pointer") << QRect() << area.center();
    QTest::newRow("pointer in a corner") << QRect() << area.bottomRight();
}

void TestBrindlecotApp::popupOpensAndCloses() {
    QFETCH(QRect, icon);
    QFETCH(QPoint, pointer);

    BrindlecotMenuContent* popup = m_app->content();
    PullRequestMenuView* window = popup->menuView();
    popup->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), waitLimit);

    QVERIFY(openPopup(popup, icon, pointer));
    QCOMPARE(popup->size(), QSize(470, 560));
    QVERIFY(popup->windowFlags().testFlag(Qt::Popup));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(popup->frameGeometry()));
    if (!icon.isEmpty())
        QVERIFY(popup->y() > icon.bottom());
    // The same window every time.
    QCOMPARE(popup->menuView(), window);

    popup->toggle(icon, pointer);
    QVERIFY(!popup->isVisible());

    QVERIFY(openPopup(popup, icon, pointer));
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(!popup->isVisible());
    QCOMPARE(popup->menuView(), window);
}

QTEST_MAIN(TestBrindlecotApp)
#include "tst_brindlecot_app.moc"
