// The login item as a real autostart entry on disk: its states as the desktop leaves them,
// registering and unregistering, failures with readable messages, and Exec quoting.

#include "platform/AutostartLoginItem.h"
#include "platform/LoginItemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened and an empty file both give empty bytes, so callers notice a
// missing entry through the content they expect.
QByteArray fileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Creates the folders above the file first, since QFile does not. The result of mkpath() needs no
// check of its own, because open() fails when the folder is missing. Comparing the count also
// catches a short write and the -1 of an error.
bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// Returns the text after the first "Exec=" at the start of a line, five characters in, with its
// quoting and escapes untouched. It does not look at groups, and gives a null string when there is
// no such line.
QString execLine(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}

} // namespace

class TestAutostartLoginItem : public QObject {
    Q_OBJECT

private:
    // One folder for the whole run, removed with the test object. The tests keep apart by using
    // different subfolders of it.
    QTemporaryDir m_dir;

    // The name becomes a folder of its own, and data tags are passed in here, so a tag must not
    // contain a slash. Two tests sharing a tag, such as "Hidden=true", get the same path; there
    // writeFile() truncates what the earlier one left.
    QString entryPath(const char* name) const {
        return m_dir.filePath(QString::fromLatin1(name) +
                              QStringLiteral("/autostart/app.brindlecot.Brindlecot.desktop"));
    }

private Q_SLOTS:
    void statusFollowsTheEntry_data() {
        // The optional separates two cases that are easily confused: no value means no file is
        // made, while an empty QByteArray means a file of zero bytes.
        QTest::addColumn<std::optional<QByteArray>>("content");
        QTest::addColumn<LoginItem::Status>("expected");

        // The smallest entry that reads as enabled, plus a name. It ends in a line break so that a
        // row can append a line or a whole group.
        const QByteArray head =
            "[Desktop Entry]\nType=Application\nName=Brindlecot\nExec=\"/usr/bin/brindlecot\"\n";
        QTest::newRow("absent") << std::optional<QByteArray>() << LoginItem::Status::notRegistered;
        QTest::newRow("plain entry") << std::optional(head) << LoginItem::Status::enabled;
        QTest::newRow("enabled flag") << std::optional(head + "X-GNOME-Autostart-enabled=true\n")
                                      << LoginItem::Status::enabled;
        QTest::newRow("Hidden=true")
            << std::optional(head + "Hidden=true\n") << LoginItem::Status::notRegistered;
        QTest::newRow("Hidden=false")
            << std::optional(head + "Hidden=false\n") << LoginItem::Status::enabled;
        QTest::newRow("GNOME switch off")
            << std::optional(head + "X-GNOME-Autostart-enabled=false\n")
            << LoginItem::Status::notRegistered;
        // Spaces around the equals sign do not belong to the key or the value, so this is the same
        // as Hidden=true.
        QTest::newRow("spaces around the separator")
            << std::optional(head + "Hidden = true\n") << LoginItem::Status::notRegistered;
        // Keys count for the group they stand in. Hidden below the action group says nothing about
        // the entry itself.
        QTest::newRow("Hidden in another group only")
            << std::optional(head + "[Desktop Action Open]\nHidden=true\n")
            << LoginItem::Status::enabled;
        QTest::newRow("Hidden in a comment")
            << std::optional(head + "# Hidden=true\n") << LoginItem::Status::enabled;
        // Comments and blank lines may come before the first group. Another group may not, as a
        // later row shows.
        QTest::newRow("comment and blank line before the group")
            << std::optional("# written by hand\n\n" + head) << LoginItem::Status::enabled;

        // Booleans as GLib reads them: "true" and "false" (GLib also takes "1" and "0");
        // another spelling is no Boolean, and the entry is then no valid entry.
        QTest::newRow("Hidden=True")
            << std::optional(head + "Hidden=True\n") << LoginItem::Status::notRegistered;
        QTest::newRow("Hidden=TRUE")
            << std::optional(head + "Hidden=TRUE\n") << LoginItem::Status::notRegistered;
        QTest::newRow("Hidden=1") << std::optional(head + "Hidden=1\n")
                                  << LoginItem::Status::notRegistered;
        QTest::newRow("Hidden=yes")
            << std::optional(head + "Hidden=yes\n") << LoginItem::Status::notRegistered;
        QTest::newRow("Hidden empty")
            << std::optional(head + "Hidden=\n") << LoginItem::Status::notRegistered;
        // "0" is a valid false and leaves the entry enabled, whereas the empty value above is no
        // Boolean and makes the entry invalid.
        QTest::newRow("Hidden=0") << std::optional(head + "Hidden=0\n")
                                  << LoginItem::Status::enabled;
        QTest::newRow("GNOME switch False")
            << std::optional(head + "X-GNOME-Autostart-enabled=False\n")
            << LoginItem::Status::notRegistered;
        // This ends like the "False" row above but for another reason: "0" is a valid false that
        // switches the entry off, while "False" makes the entry invalid.
        QTest::newRow("GNOME switch 0") << std::optional(head + "X-GNOME-Autostart-enabled=0\n")
                                        << LoginItem::Status::notRegistered;
        QTest::newRow("GNOME switch 1")
            << std::optional(head + "X-GNOME-Autostart-enabled=1\n") << LoginItem::Status::enabled;
        // The head alone reads as enabled, so it is the repeated group that changes the result. A
        // reader that stopped at the end of the first group would miss it.
        QTest::newRow("Hidden=true in a second Desktop Entry group")
            << std::optional(head + "[Desktop Entry]\nHidden=true\n")
            << LoginItem::Status::notRegistered;

        // What is no desktop entry at all.
        QTest::newRow("empty file")
            << std::optional(QByteArray()) << LoginItem::Status::notRegistered;
        // The literal is split after \x7f because the E that follows is a hexadecimal digit and
        // would be drawn into the escape. The length 13 is given since the bytes contain a zero,
        // at which a plain C string would end after seven.
        QTest::newRow("garbage bytes")
            << std::optional(QByteArray("\x7f"
                                        "ELF\x02\x01\x01\x00\xff\xfe\n\x01\x02",
                                        13))
            << LoginItem::Status::notRegistered;
        QTest::newRow("no group") << std::optional(QByteArray(
                                         "Type=Application\nExec=\"/usr/bin/brindlecot\"\n"))
                                  << LoginItem::Status::notRegistered;
        // The same head is valid when it comes first; here another group precedes it, and that is
        // enough to reject the file.
        QTest::newRow("another group first")
            << std::optional("[Desktop Action Open]\nName=Open\n" + head)
            << LoginItem::Status::notRegistered;
        QTest::newRow("group name in another case")
            << std::optional(QByteArray("[desktop entry]\nType=Application\nExec=brindlecot\n"))
            << LoginItem::Status::notRegistered;
        // One line that is neither key, group, comment nor blank spoils the whole entry, even
        // though all required keys are present.
        QTest::newRow("a line that is no key")
            << std::optional(head + "just some words\n") << LoginItem::Status::notRegistered;
        QTest::newRow("no Type") << std::optional(QByteArray("[Desktop Entry]\nExec=brindlecot\n"))
                                 << LoginItem::Status::notRegistered;
        QTest::newRow("a link, not an application")
            << std::optional(QByteArray(
                   "[Desktop Entry]\nType=Link\nURL=https://example.invalid\nExec=brindlecot\n"))
            << LoginItem::Status::notRegistered;
        QTest::newRow("no Exec") << std::optional(QByteArray(
                                        "[Desktop Entry]\nType=Application\nName=Brindlecot\n"))
                                 << LoginItem::Status::notRegistered;
        // An empty Exec counts like a missing one: there would be nothing to start.
        QTest::newRow("empty Exec")
            << std::optional(QByteArray("[Desktop Entry]\nType=Application\nExec=\n"))
            << LoginItem::Status::notRegistered;
        QTest::newRow("Exec only in another group")
            << std::optional(
                   QByteArray("[Desktop Entry]\nType=Application\n[Desktop Action Open]\nExec=x\n"))
            << LoginItem::Status::notRegistered;
    }

    void statusFollowsTheEntry() {
        QFETCH(std::optional<QByteArray>, content);
        QFETCH(LoginItem::Status, expected);
        const QString path = entryPath(QTest::currentDataTag());
        // The "absent" row writes nothing, so not even the folder of the entry exists when the
        // status is asked for.
        if (content)
            QVERIFY(writeFile(path, *content));
        const AutostartLoginItem item(path, QStringLiteral("/usr/bin/brindlecot"));
        QCOMPARE(item.status(), expected);
    }

    // Something exists at the path here, so a mere check for existence would report the item as
    // enabled.
    void aFolderInPlaceOfTheEntryIsNotRegistered() {
        const QString path = entryPath("folder");
        QVERIFY(QDir().mkpath(path));
        QCOMPARE(AutostartLoginItem(path, QStringLiteral("/usr/bin/brindlecot")).status(),
                 LoginItem::Status::notRegistered);
    }

    void registerWritesAnEnabledEntryAndUnregisterRemovesIt() {
        const QString path = entryPath("register");
        // Makes sure the autostart folder is missing, so that the registration below has to create
        // it.
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
        AutostartLoginItem item(path, QStringLiteral("/opt/brindlecot/bin/brindlecot"));

        item.registerItem();
        QCOMPARE(item.status(), LoginItem::Status::enabled);
        const QByteArray content = fileContent(path);
        QVERIFY(content.startsWith("[Desktop Entry]\n"));
        QVERIFY(content.contains("\nType=Application\n"));
        QCOMPARE(execLine(content), QStringLiteral("\"/opt/brindlecot/bin/brindlecot\""));
        QVERIFY(!content.contains("Hidden=true"));
        // Nothing but the entry is left in the folder (the atomic write leaves no temporary).
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("app.brindlecot.Brindlecot.desktop")});

        // Registering again over an existing entry must succeed and leave it enabled.
        item.registerItem();
        QCOMPARE(item.status(), LoginItem::Status::enabled);

        item.unregisterItem();
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);
        // Unregistering what is not there succeeds.
        item.unregisterItem();
    }

    // The old entries name another program, "old", so the test can tell a rewritten file from one
    // where just the switch was changed.
    void registerReplacesAnEntryTheDesktopDisabled_data() {
        QTest::addColumn<QByteArray>("disabled");
        QTest::newRow("Hidden=true") << QByteArray("[Desktop Entry]\nExec=old\nHidden=true\n");
        QTest::newRow("GNOME switch off")
            << QByteArray("[Desktop Entry]\nExec=old\nX-GNOME-Autostart-enabled=false\n");
        QTest::newRow("Hidden=True")
            << QByteArray("[Desktop Entry]\nType=Application\nExec=old\nHidden=True\n");
        // The bytes begin with a zero, so without the length of 12 the array would be empty and
        // the row would test an empty file instead.
        QTest::newRow("garbage bytes") << QByteArray("\x00\xff\xfe garbage\n", 12);
    }

    void registerReplacesAnEntryTheDesktopDisabled() {
        QFETCH(QByteArray, disabled);
        const QString path = entryPath(QTest::currentDataTag());
        QVERIFY(writeFile(path, disabled));
        AutostartLoginItem item(path, QStringLiteral("/usr/bin/brindlecot"));
        // Confirms the starting point; otherwise an entry that was enabled all along would pass
        // the check after registerItem().
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);

        item.registerItem();
        QCOMPARE(item.status(), LoginItem::Status::enabled);
        QCOMPARE(execLine(fileContent(path)), QStringLiteral("\"/usr/bin/brindlecot\""));
    }

    void failuresCarryReadableMessages() {
        // A file where the folder chain should be: no folder can be made there, not even by root.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QVERIFY(writeFile(blocker, "not a folder"));
        AutostartLoginItem blocked(
            blocker + QStringLiteral("/autostart/app.brindlecot.Brindlecot.desktop"),
            QStringLiteral("/usr/bin/brindlecot"));
        try {
            blocked.registerItem();
            // Reached when registerItem() returns without throwing, which would otherwise go
            // unnoticed.
            QFAIL("registering under a file must fail");
        } catch (const LoginItemError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("The folder %1/autostart could not be created.").arg(blocker));
            QCOMPARE(QString::fromUtf8(error.what()), error.message());
        }
        // Asking for the status under the same impossible path does not throw; it reads as not
        // registered.
        QCOMPARE(blocked.status(), LoginItem::Status::notRegistered);

        // A folder that is not empty in place of the entry cannot be replaced or removed.
        const QString occupied = entryPath("occupied");
        // Writing a file below the entry's own path turns that path into a folder with content. It
        // must not be empty, since an empty folder could be removed.
        QVERIFY(writeFile(occupied + QStringLiteral("/inside"), "x"));
        AutostartLoginItem item(occupied, QStringLiteral("/usr/bin/brindlecot"));
        try {
            item.registerItem();
            QFAIL("registering over a folder must fail");
        } catch (const LoginItemError& error) {
            // The text after the colon depends on the system, so the fixed beginning is compared
            // and the next check merely asks that something follows it.
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("The file %1 could not be written: ").arg(occupied)),
                     qPrintable(error.message()));
            QVERIFY2(error.message().size() >
                         QStringLiteral("The file %1 could not be written: ").arg(occupied).size(),
                     "the reason is part of the message");
        }
        try {
            item.unregisterItem();
            QFAIL("removing a folder that is not empty must fail");
        } catch (const LoginItemError& error) {
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("The file %1 could not be removed: ").arg(occupied)),
                     qPrintable(error.message()));
        }
        // The failed calls must not have cleared the folder to get their way, so its content has
        // to be still there.
        QVERIFY(QFileInfo::exists(occupied + QStringLiteral("/inside")));
    }

    // Two layers of escaping meet in Exec: quoting puts a backslash before certain characters, and
    // the string value of the file then doubles each backslash. The C++ literals double them once
    // more, so the expected texts look longer than what is in the file.
    void execQuotesThePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");

        QTest::newRow("plain") << QStringLiteral("/usr/bin/brindlecot")
                               << QStringLiteral("\"/usr/bin/brindlecot\"");
        QTest::newRow("spaces") << QStringLiteral("/home/me/My Apps/brindlecot")
                                << QStringLiteral("\"/home/me/My Apps/brindlecot\"");
        // The quote becomes \" by quoting and \\" in the file, so a"b is stored as a\\"b.
        QTest::newRow("double quote") << QStringLiteral("/opt/a\"b/brindlecot")
                                      << QStringLiteral("\"/opt/a\\\\\"b/brindlecot\"");
        QTest::newRow("dollar and backtick")
            << QStringLiteral("/opt/$HOME/`id`/brindlecot")
            << QStringLiteral("\"/opt/\\\\$HOME/\\\\`id\\\\`/brindlecot\"");
        // One backslash becomes two by quoting and four in the file; the eight in the literal are
        // those four.
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/brindlecot")
                                   << QStringLiteral("\"/opt/a\\\\\\\\b/brindlecot\"");
        // A percent sign introduces a field code in Exec, so it is doubled: 100%u is stored as
        // 100%%u and is not replaced by a URL at start.
        QTest::newRow("percent is no field code") << QStringLiteral("/opt/100%u/brindlecot")
                                                  << QStringLiteral("\"/opt/100%%u/brindlecot\"");
        QTest::newRow("single quote and semicolon")
            << QStringLiteral("/opt/it's;here/brindlecot")
            << QStringLiteral("\"/opt/it's;here/brindlecot\"");
        // The file gets the two characters \n instead of a real line break, which would end the
        // Exec line in the middle of the path.
        QTest::newRow("line break") << QStringLiteral("/opt/a\nb/brindlecot")
                                    << QStringLiteral("\"/opt/a\\nb/brindlecot\"");
        QTest::newRow("unicode") << QStringLiteral("/opt/Prögramme/brindlecot")
                                 << QStringLiteral("\"/opt/Prögramme/brindlecot\"");
    }

    void execQuotesThePath() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        // Checks the conversion by itself first, then the same text as it arrives in the file, so
        // a failure shows which of the two is at fault. The programs in these paths need not exist
        // for registering.
        QCOMPARE(AutostartLoginItem::execArgument(path), exec);

        const QString entry = entryPath(QTest::currentDataTag());
        AutostartLoginItem item(entry, path);
        item.registerItem();
        const QByteArray content = fileContent(entry);
        QCOMPARE(execLine(content), exec);
        // The whole path stays on the one Exec line.
        QCOMPARE(content.count("\nExec="), 1);
    }

    void defaultEntryStartsTheRunningExecutable() {
        // This test uses the real default location instead of m_dir, so XDG_CONFIG_HOME has to
        // point to a folder set aside for the tests. If it is unset, the expected path starts at
        // /autostart.
        const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") +
                                 QStringLiteral("/autostart/app.brindlecot.Brindlecot.desktop");
        QCOMPARE(AutostartLoginItem::defaultEntryPath(), expected);

        AutostartLoginItem item;
        QCOMPARE(item.entryPath(), expected);
        // Needs a configuration folder without an entry, which is why the test removes its own at
        // the end; one left behind would make the next run fail here.
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);
        item.registerItem();
        QCOMPARE(item.status(), LoginItem::Status::enabled);
        const QString executable = QCoreApplication::applicationFilePath();
        // Exec has to hold an absolute path, as the desktop does not start the program from the
        // folder the test runs in.
        QVERIFY(QFileInfo(executable).isAbsolute());
        QCOMPARE(execLine(fileContent(expected)), AutostartLoginItem::execArgument(executable));
        item.unregisterItem();
        QVERIFY(!QFileInfo::exists(expected));
    }
};

// The application object this macro creates is needed by applicationFilePath() in the last test;
// no display is required.
QTEST_GUILESS_MAIN(TestAutostartLoginItem)
#include "tst_autostart_login_item.moc"
