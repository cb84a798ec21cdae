#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/OptionsMenu.h"
#include "brindlecot/ui/PullRequestMenuView.h"
#include "platform/JsonUserDefaults.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

/// The application's own window, built by its composition root on the real settings file,
/// cache location and desktop services of this test's private home folder.
class CompositionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheStoredDarkModeSwitch_data();
    void readsTheStoredDarkModeSwitch();
};

void CompositionTest::readsTheStoredDarkModeSwitch_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("darkMode");
    QTest::newRow("absent key") << QByteArray("{}") << false;
    QTest::newRow("switch on") << QByteArray(R"({"appearance.darkMode": true})") << true;
    QTest::newRow("switch off") << QByteArray(R"({"appearance.darkMode": false})") << false;
}

void CompositionTest::readsTheStoredDarkModeSwitch() {
    QFETCH(QByteArray, settings);
    QFETCH(bool, darkMode);
    const QString path = JsonUserDefaults::defaultFilePath();
    QVERIFY(path.startsWith(QDir::homePath()) ||
            path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(settings);
    }

    {
        PullRequestMenuView view(false, {});
        QVERIFY(view.model() != nullptr);
        QCOMPARE(view.darkMode(), darkMode);
        if (darkMode)
            QVERIFY(view.isDarkAppearance());
        QCOMPARE(view.size(), QSize(470, 560));
        QCOMPARE(view.model()->state(), PullRequestMenuModel::State::idle());
        // No update action was given: the options menu has no update item.
        QVERIFY(view.options()->action({QStringLiteral("Check for Updates…")}) == nullptr);

        // The switch is written to the same settings at once.
        view.setDarkMode(!darkMode);

        // The notification set-up asks the real session bus; let it answer before the end.
        QTRY_VERIFY_WITH_TIMEOUT(view.model()->notificationSetupTask() &&
                                     view.model()->notificationSetupTask()->hasEnded(),
                                 30000);
    }
    // The polling loop sees the model's end at its next turn of the event loop.
    for (int turn = 0; turn < 10; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    JsonUserDefaults reread;
    QCOMPARE(reread.boolValue(QStringLiteral("appearance.darkMode")), !darkMode);
}

QTEST_MAIN(CompositionTest)
#include "tst_ui_composition.moc"
