// What becomes of a program's output on its way into a message: cleaned of terminal
// controls and cut to a size the window can lay out, first on its own, then end to end from
// a child that floods its standard error, through the real runner and the provider.
#include "ProviderTesting.h"

#include "github_provider/GitHubProvider.h"
#include "github_provider/MessageText.h"
#include "github_provider/ProcessCommandRunner.h"
#include "pull_request_model/ProviderError.h"
#include "support/StandInScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Which MessageText function a row goes through. Rows carry it as an int, the type of the "form"
// column, and cleaned() casts it back.
enum class Form { bounded, trimmedFromOutput, fromOutput };

// Both ends are included and no line feed follows the last number: (1, 3) gives "1\n2\n3".
QString numberedLines(int first, int last) {
    QStringList lines;
    for (int number = first; number <= last; ++number)
        lines.append(QString::number(number));
    return lines.join(u'\n');
}

} // namespace

class TestMessageText : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    /// A stand-in gh: a shell script that writes `body`'s output and exits 1.
    QString flooding(const QByteArray& body) {
        const QString path = m_folder.filePath(u"gh"_s);
        if (!writeStandInScript(path, body + "\nexit 1\n"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the other tests, so they can rely on the folder.
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    void cleaned_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QByteArray>("input"); // UTF-8
        QTest::addColumn<QString>("expected");

        const auto b = int(Form::bounded);
        const auto t = int(Form::trimmedFromOutput);
        const auto u = int(Form::fromOutput);

        QTest::newRow("short text as it is") << b << QByteArray("gh: Bad credentials (HTTP 401)")
                                             << u"gh: Bad credentials (HTTP 401)"_s;
        QTest::newRow("white space kept when not trimmed")
            << u << QByteArray("gh: Server Error (HTTP 502)\n")
            << u"gh: Server Error (HTTP 502)\n"_s;
        QTest::newRow("trimmed") << t << QByteArray(" \n\tYou are not logged in.\n \n")
                                 << u"You are not logged in."_s;
        // 0xFF never occurs in valid UTF-8, so decoding turns this one byte into U+FFFD.
        QTest::newRow("invalid UTF-8 repaired")
            << t << QByteArray("bad \xff byte") << u"bad \uFFFD byte"_s;
        QTest::newRow("colours") << t << QByteArray("\x1b[31mX\x1b[0m Failed \x1b[1;4mnow\x1b[m\n")
                                 << u"X Failed now"_s;
        // Cleaning has to come before trimming: the raw text starts and ends with an escape
        // sequence, so trimming it first would remove nothing and leave the spaces inside.
        QTest::newRow("colour codes around the white space that is trimmed")
            << t << QByteArray("\x1b[0m \x1b[2K\r  gh: boom \x1b[0m") << u"gh: boom"_s;
        QTest::newRow("window title ended by BEL")
            << b << QByteArray("\x1b]0;gh is working\x07text") << u"text"_s;
        QTest::newRow("hyperlink ended by string terminators")
            << b << QByteArray("see \x1b]8;;https://example.com/x\x1b\\the docs\x1b]8;;\x1b\\.")
            << u"see the docs."_s;
        // 0xC2 0x9B is U+009B, the one-character form of ESC [. The literal is split because a hex
        // escape would otherwise swallow the digits that follow it.
        QTest::newRow("8-bit control sequence") << b
                                                << QByteArray("\xc2\x9b"
                                                              "31mred\xc2\x9b"
                                                              "0m")
                                                << u"red"_s;
        QTest::newRow("other escapes") << b
                                       << QByteArray("\x1b(Bplain\x1b"
                                                     "7 text\x1b"
                                                     "8")
                                       << u"plain text"_s;
        QTest::newRow("an escape that ends the text") << b << QByteArray("text\x1b") << u"text"_s;
        // The control character breaks the sequence off, so only ESC [ and that character go, and
        // "1;" stays as plain text.
        QTest::newRow("control sequence without its final character")
            << b << QByteArray("a\x1b[1;\x01z") << u"a1;z"_s;
        // Without a terminator the title runs to the end of the text, and all of it goes.
        QTest::newRow("window title never ended") << b << QByteArray("a\x1b]0;title") << u"a"_s;
        // The length is passed because the NUL would otherwise end the array after three bytes.
        // 0xC2 0x85 is a single control character, U+0085.
        QTest::newRow("control characters, line feeds and tabs kept") << b
                                                                      << QByteArray("a\rb\x00"
                                                                                    "c\x7f"
                                                                                    "d\xc2\x85"
                                                                                    "e\x07\tf\n g",
                                                                                    16)
                                                                      << u"abcde\tf\n g"_s;
        QTest::newRow("ten lines") << b << numberedLines(1, 10).toUtf8() << numberedLines(1, 10);
        QTest::newRow("more lines than ten")
            << b << numberedLines(1, 400).toUtf8() << numberedLines(1, 10) + u"…"_s;
        QTest::newRow("blank lines after the tenth are dropped, no mark")
            << u << (numberedLines(1, 10) + u"\n\n \n"_s).toUtf8() << numberedLines(1, 10);
        QTest::newRow("500 characters") << b << QByteArray(500, 'a') << QString(500, u'a');
        // The mark counts towards the limit: 501 letters become 499 and the mark, 500 in all.
        QTest::newRow("one character more")
            << b << QByteArray(501, 'a') << QString(499, u'a') + u"…"_s;
        // A cut after 499 characters leaves 495 letters and 4 spaces. The spaces go too, so the
        // mark follows the last letter.
        QTest::newRow("white space before the cut dropped")
            << b << QByteArray(495, 'a') + QByteArray(10, ' ') + QByteArray(10, 'b')
            << QString(495, u'a') + u"…"_s;
        // The emoji takes two UTF-16 units, at 498 and 499. Only the first would fit before the
        // mark, so the whole emoji is dropped and the result is 499 long.
        QTest::newRow("cut that would split an emoji")
            << b << QByteArray(498, 'a') + "\xf0\x9f\x98\x80" + QByteArray(10, 'b')
            << QString(498, u'a') + u"…"_s;
        // One letter fewer and the emoji fits: 497 + 2 + the mark is exactly 500.
        QTest::newRow("cut right after an emoji")
            << b << QByteArray(497, 'a') + "\xf0\x9f\x98\x80" + QByteArray(10, 'b')
            << QString(497, u'a') + u"\U0001F600…"_s;
        // Here the cut would keep the "e" and lose its accent U+0301, so both go.
        QTest::newRow("cut that would split a combining sequence")
            << b << QByteArray(498, 'a') + "e\xcc\x81" + QByteArray(10, 'b')
            << QString(498, u'a') + u"…"_s;
        QTest::newRow("megabytes on one line")
            << t << QByteArray(5 * 1024 * 1024, 'x') << QString(499, u'x') + u"…"_s;
        // 4 MiB of sequences come before the words, and the expected text is empty: the words lie
        // too far into the input to be reached.
        QTest::newRow("megabytes of escape sequences leave nothing")
            << t << QByteArray("\x1b[0m").repeated(1024 * 1024) + "late words" << QString();
        // The raw text has 1000 characters of sequences before the 500 letters. Counted before
        // cleaning, it would be cut.
        QTest::newRow("the limits count what is left after cleaning")
            << b << QByteArray("\x1b[31m").repeated(200) + QByteArray(500, 'a')
            << QString(500, u'a');
    }
    void cleaned() {
        QFETCH(int, form);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);

        QString text;
        switch (Form(form)) {
        case Form::bounded:
            text = MessageText::bounded(QString::fromUtf8(input));
            break;
        case Form::trimmedFromOutput:
            text = MessageText::trimmedFromOutput(input);
            break;
        case Form::fromOutput:
            text = MessageText::fromOutput(input);
            break;
        }
        QCOMPARE(text, expected);
        // size() counts UTF-16 units, so an emoji uses up two of the permitted length.
        QVERIFY(text.size() <= MessageText::maximumLength);
    }

    void floodedStandardError_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        QStringList lines{u"gh: boom"_s};
        // With the first line this makes ten, the most that is kept, so the mark follows the
        // tenth.
        for (int i = 0; i < 9; ++i)
            lines.append(u"more of the same"_s);
        // 1 MiB after a coloured first line, in lines of 17 bytes and as one line.
        QTest::newRow("many lines") << QByteArray("printf '\\033[31mgh: boom\\033[0m\\n' >&2; "
                                                  "yes 'more of the same' | head -c 1048576 >&2")
                                    << lines.join(u'\n') + u"…"_s;
        QTest::newRow("one line") << QByteArray("head -c 1048576 /dev/zero | tr '\\0' 'x' >&2")
                                  << QString(499, u'x') + u"…"_s;
    }
    // Each of the three provider calls runs the script again, and each must hand on the same
    // shortened message.
    void floodedStandardError() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);

        GitHubProvider provider(u"github.com"_s, flooding(body),
                                std::make_shared<ProcessCommandRunner>(60s),
                                std::make_shared<CapturingLogSink>());

        const auto search = awaitOutcome(provider.pullRequests(ReviewerScope::any, {u"o/r"_s}, {}));
        QVERIFY(search.done);
        // The text is cut for the report, so a message that escaped the limit doesn't flood the
        // test log.
        QVERIFY2(search.failedWith<ProviderError>(), qPrintable(search.errorText.left(600)));
        QCOMPARE(search.errorText, message);

        const auto listing = awaitOutcome(provider.repositories({}));
        QVERIFY(listing.failedWith<ProviderError>());
        QCOMPARE(listing.errorText, message);

        // For this call the failing exit is an answer, not an error: the outcome holds a value,
        // and the message travels inside it.
        const auto status = awaitOutcome(provider.authenticationStatus({}));
        QVERIFY(status.value);
        QCOMPARE(*status.value, AuthenticationStatus::notAuthenticated(message));
    }
};

QTEST_GUILESS_MAIN(TestMessageText)
#include "tst_message_text.moc"
