/*
 * Feeds fixed input to the console helpers and compares the exact output, mostly through data
 * tables. Received text starts as bytes sent by the peer, and sent text is checked by what the
 * peer got. Qt runs init() and cleanup() around each test and each data row, so a test may close
 * its line without touching the next one. The line splitter and the banner check keep text between
 * calls, so their tests feed several pieces in order to one object.
 */
#include "DeviceTestFixture.h"
#include "PeerOnLine.h"
#include "lua/ConsoleBurst.h"
#include "lua/ConsoleInput.h"
#include "lua/ConsoleResetCheck.h"

#include <QtTest>

#include <memory>

// The text that goes to and comes from the converter's Lua console: pieces
// of a received burst, a chunk turned into one line, typed keys, the code
// line on the wire, and the bootloader banner. Line-level cases run through
// an in-memory serial line against a scripted peer.
class TestConsoleText : public QObject, private DeviceTestFixture {
    Q_OBJECT

    std::unique_ptr<PeerInMemory> onLine;

    // Puts the bytes on the line and waits until all of them have arrived.
    void arrive(const QByteArray &bytes)
    {
        QVERIFY(onLine->peer->send(bytes));
        QString error;
        // The piece sizes depend on how much is waiting when the read starts, so a burst read
        // while still arriving would be cut differently from the table.
        QTRY_COMPARE(onLine->line->bytesWaiting(&error), qint64(bytes.size()));
    }

private slots:
    void init()
    {
        setUpDevice(1.0);
        onLine = std::make_unique<PeerInMemory>();
        QString error;
        QVERIFY2(onLine->start(env->session, &error), qPrintable(error));
    }
    void cleanup()
    {
        tearDownDevice(onLine);
    }

    void burstArrivesInPieces_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<QList<int>>("progress");
        // Of 100 bytes the first piece is 64 and the second the 36 left. Progress opens with 0,
        // gives 64 after the first piece, holds at 99 after the last one and closes with 100.
        QTest::newRow("small burst") << 100 << QList<int>{64, 36} << QList<int>{0, 64, 99, 100};
        // One piece is over at once: no progress bar flashing on and off.
        QTest::newRow("one small piece") << 1 << QList<int>{1} << QList<int>{};
        QTest::newRow("one full small piece") << 64 << QList<int>{64} << QList<int>{};
        // At 255 bytes the pieces are still 64 long: 64, 128 and 192 of 255 round down to 25, 50
        // and 75 percent. The 1000 bytes of the next row go in quarters instead.
        QTest::newRow("just below large") << 255 << QList<int>{64, 64, 64, 63} << QList<int>{0, 25, 50, 75, 99, 100};
        QTest::newRow("large burst in quarters") << 1000 << QList<int>{250, 250, 250, 250}
                                                 << QList<int>{0, 25, 50, 75, 99, 100};
    }
    void burstArrivesInPieces()
    {
        QFETCH(int, waiting);
        QFETCH(QList<int>, pieces);
        QFETCH(QList<int>, progress);
        // Every byte value, so that the text keeps each byte's own code.
        QByteArray bytes;
        for (int i = 0; i < waiting; ++i)
            bytes += static_cast<char>(i % 256);
        arrive(bytes);

        QStringList delivered;
        QList<int> reported;
        QString error;
        QVERIFY(luaconsole::receiveBurst(*onLine->line, [&](const QString &piece) { delivered << piece; },
                                         [&](int percent) { reported << percent; }, &error));
        QList<int> sizes;
        for (const QString &piece : delivered)
            sizes << piece.size();
        QCOMPARE(sizes, pieces);
        QCOMPARE(reported, progress);
        // Latin-1 maps each byte to the character with the same code. The size is passed because
        // the data begins with a zero byte, which would otherwise end the string at once.
        QCOMPARE(delivered.join(QString()), QString::fromLatin1(bytes.constData(), bytes.size()));
    }

    void failedLineEndsTheBurst()
    {
        onLine->line->close();
        QString error;
        QVERIFY(!luaconsole::receiveBurst(*onLine->line, [](const QString &) {}, [](int) {}, &error));
        QVERIFY(!error.isEmpty());
    }

    // The run log gets what the converter printed line by line, whatever
    // pieces it came in, escaped as before.
    void receivedTextIsLoggedLineByLine_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("rest");
        // Only the line feed ends a line: the carriage return closing the second piece is held
        // until "\n" follows. The prompt has no line end, so it stays behind as the rest.
        QTest::newRow("one line in three pieces") << QStringList{"pri", "nt(1)\r", "\n1\r\n> "}
                                                  << QStringList{"print(1)\\r\\n", "1\\r\\n"} << "> ";
        QTest::newRow("several lines in one piece") << QStringList{"a\nb\n\nc"}
                                                    << QStringList{"a\\n", "b\\n", "\\n"} << "c";
        // A backslash is doubled so that one printed by the converter can't be mistaken for the
        // start of an escape.
        QTest::newRow("controls and backslashes escaped") << QStringList{QString::fromLatin1("\x01\\\x9b\n")}
                                                          << QStringList{"\\x01\\\\\\x9B\\n"} << "";
        // The cut piece carries no "\\n", as no line end was received; the ten characters over the
        // limit stay as the rest.
        QTest::newRow("a line without end, cut at its limit")
            << QStringList{QString(luaconsole::ReceivedLines::MAX_CHARS + 10, 'x')}
            << QStringList{QString(luaconsole::ReceivedLines::MAX_CHARS, 'x')} << "xxxxxxxxxx";
    }
    void receivedTextIsLoggedLineByLine()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QStringList, lines);
        QFETCH(QString, rest);
        luaconsole::ReceivedLines received;
        QStringList logged;
        for (const QString &piece : pieces)
            logged += received.add(piece);
        QCOMPARE(logged, lines);
        // Asked before takeRest(), which empties the object.
        QCOMPARE(received.holdsRest(), !rest.isEmpty());
        QCOMPARE(received.takeRest(), rest);
        QVERIFY(!received.holdsRest());
    }

    void chunkBecomesOneLine_data()
    {
        QTest::addColumn<QString>("chunk");
        QTest::addColumn<QString>("line");
        // The comment goes up to the line feed, which becomes a blank; together with the blank
        // before "--" it shrinks to one.
        QTest::newRow("assignment with comment, then a call") << "a = 1 -- one\nprint(a)" << "a = 1 print(a)";
        QTest::newRow("CR LF line ends") << "x = 2\r\ny = 3\r\n" << "x = 2 y = 3 ";
        QTest::newRow("comment inside a string goes too") << "print('a--b')\nz = 1" << "print('a z = 1";
        QTest::newRow("block comment: only its first line") << "--[[ one\ntwo ]]\nw = 1" << " two ]] w = 1";
        QTest::newRow("tabs and blank runs") << "if a then\n\t\treturn  1\nend" << "if a then return 1 end";
        // The blank must not be trimmed away: the console worker's tests send its blank line
        // through chunkToLine() too.
        QTest::newRow("single blank stays") << " " << " ";
        QTest::newRow("empty stays empty") << "" << "";
    }
    void chunkBecomesOneLine()
    {
        QFETCH(QString, chunk);
        QFETCH(QString, line);
        QCOMPARE(luaconsole::chunkToLine(chunk), line);
    }

    void keyByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("byte");  // -1: nothing is sent
        QTest::newRow("a without Shift") << "a" << 0x61;
        QTest::newRow("Return") << "\r" << 0x0D;
        QTest::newRow("Latin-1 character") << QString(QChar(0xFF)) << 0xFF;
        QTest::newRow("above U+00FF") << QString(QChar(0x0100)) << -1;
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80") << -1;
        QTest::newRow("arrow key has no text") << "" << -1;
    }
    void keyByte()
    {
        QFETCH(QString, text);
        QFETCH(int, byte);
        const std::optional<char> key = luaconsole::keyByte(text);
        // Where char is signed, 0xFF would widen to -1 and look like "nothing is sent"; the cast
        // to quint8 keeps it at 255.
        QCOMPARE(key ? static_cast<quint8>(*key) : -1, byte);
    }

    void keysGoStraightToTheLine()
    {
        QVERIFY(luaconsole::sendKey(env->session, QStringLiteral("a")));
        QVERIFY(luaconsole::sendKey(env->session, QStringLiteral("\r")));
        // The euro sign lies above U+00FF, so it is refused, and the peer's "a\r" below shows that
        // no substitute byte went out.
        QVERIFY(!luaconsole::sendKey(env->session, QString(QChar(0x20AC))));
        QTRY_COMPARE(onLine->peer->received(), QByteArray("a\r"));
        onLine->line->close();
        QVERIFY(!luaconsole::sendKey(env->session, QStringLiteral("b")));
    }

    void codeLineIsUtf8AndEndsInALineFeed()
    {
        QString error;
        // Unlike single keys, a code line may hold characters above U+00FF: these take two, three
        // and four bytes in UTF-8.
        QVERIFY(luaconsole::writeCodeLine(*onLine->line, QString::fromUtf8("print('\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80')"),
                                          &error));
        QTRY_COMPARE(onLine->peer->received(), QByteArray("print('\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80')\n"));
    }

    void bootloaderBanner_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<bool>("reset");
        QTest::newRow("whole banner") << QStringList{"> \r\nBOOTLOADER v1.2\r\n"} << true;
        QTest::newRow("no blank, any character as the dot") << QStringList{"BOOTLOADERv1_2"} << true;
        QTest::newRow("split over three pieces") << QStringList{"xx BOOT", "LOADER  ", "v1.2"} << true;
        QTest::newRow("line break in the blank") << QStringList{"BOOTLOADER\r\n", "v2.0"} << true;
        QTest::newRow("no version") << QStringList{"BOOTLOADER vx.y"} << false;
        // The failed start must not use up the text after it, or the real banner would be missed.
        QTest::newRow("a broken start, then the banner") << QStringList{"BOOTLOADER x", "BOOTLOADER v1.2"} << true;
        QTest::newRow("the word alone") << QStringList{"print('BOOTLOADER')", "\r\nBOOTLOADER\r\n> "} << false;
    }
    void bootloaderBanner()
    {
        QFETCH(QStringList, pieces);
        QFETCH(bool, reset);
        ConsoleResetCheck check;
        bool seen = false;
        // The call stands first because || would skip it once seen is true, and later pieces would
        // never reach the check.
        for (const QString &piece : pieces)
            seen = check.bannerIn(piece) || seen;
        QCOMPARE(seen, reset);
    }

    void bannerCountsOnlySinceTheStart()
    {
        ConsoleResetCheck check;
        QVERIFY(!check.bannerIn(QStringLiteral("BOOTLOADER v1")));
        // Without the restart, the held "BOOTLOADER v1" and the ".2" that follows would join into
        // a full banner.
        check.restart();
        QVERIFY(!check.bannerIn(QStringLiteral(".2\r\n> ")));
        // A banner is reported once; what follows it starts afresh.
        QVERIFY(check.bannerIn(QStringLiteral("BOOTLOADER v1.2")));
        QVERIFY(!check.bannerIn(QStringLiteral("\r\nSYS: build date / time - x\r\n")));
    }
};

// No GUI application is needed, since keys are passed as text. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestConsoleText)
#include "tst_console_text.moc"
