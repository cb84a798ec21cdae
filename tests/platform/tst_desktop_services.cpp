// The clipboard and the address opener on the running application (offscreen platform): the
// clipboard text replaces everything it held, and addresses reach the desktop's handler,
// caught here by a handler of our own so that no browser starts.

#include "platform/DesktopUrlOpener.h"
#include "platform/SystemClipboard.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

// The handler is called through its slot name "handle", so it must remain an invokable member of a
// QObject.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void handle(const QUrl& url) { urls.append(url); }
};

class TestDesktopServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clipboardTextReplacesEveryFormat() {
        // The clipboard takes ownership in setMimeData, so the test must not delete it or use it
        // after the text is replaced.
        auto* previous = new QMimeData;
        previous->setHtml(QStringLiteral("<b>old</b>"));
        previous->setText(QStringLiteral("old"));
        previous->setData(QStringLiteral("application/x-brindlecot-test"), "old");
        QGuiApplication::clipboard()->setMimeData(previous);

        SystemClipboard clipboard;
        clipboard.setText(QStringLiteral("Unable to Open Editor\n\ngit failed (exit 128)."));

        // Fetched anew after the change, because the earlier object no longer describes the
        // clipboard.
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        QVERIFY(now != nullptr);
        QCOMPARE(now->text(), QStringLiteral("Unable to Open Editor\n\ngit failed (exit 128)."));
        QVERIFY(!now->hasHtml());
        QVERIFY(!now->hasFormat(QStringLiteral("application/x-brindlecot-test")));
    }

    void addressesReachTheDesktopHandler_data() {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("pull request")
            << QUrl(QStringLiteral("https://github.com/owner/repo/pull/7"));
        QTest::newRow("plain http") << QUrl(QStringLiteral("http://brindlecot.app"));
    }

    void addressesReachTheDesktopHandler() {
        QFETCH(QUrl, url);
        UrlCatcher catcher;
        // Handlers are registered per scheme, so each row catches its own: "https" in the first,
        // "http" in the second.
        QDesktopServices::setUrlHandler(url.scheme(), &catcher, "handle");
        DesktopUrlOpener opener;
        const bool opened = opener.open(url);
        // Removed before the checks, since a failing check returns at once and would leave a
        // handler pointing at the destroyed local catcher.
        QDesktopServices::unsetUrlHandler(url.scheme());
        QVERIFY(opened);
        // Comparing the whole list also rules out a second delivery of the same address.
        QCOMPARE(catcher.urls, QList<QUrl>{url});
    }

    void anInvalidAddressIsRefused() {
        DesktopUrlOpener opener;
        // A default-constructed QUrl is empty and therefore invalid.
        QCOMPARE(opener.open(QUrl()), false);
    }
};

QTEST_MAIN(TestDesktopServices)
#include "tst_desktop_services.moc"
