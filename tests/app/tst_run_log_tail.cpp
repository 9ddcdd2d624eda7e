/*
 * Checks how a log is read backwards by byte offset: a read takes the offset to stop before and
 * returns a chunk whose `start` is the `end` for the next older one. A line limit and a byte
 * budget bound the chunk, and ping exchanges can be filtered out. The filter is tested over a file
 * and line by line, as lines arrive live. The tests share one temporary file, which writeFile()
 * refills.
 */
#include "app/RunLogTail.h"

#include <QTemporaryFile>
#include <QtTest>

// Reading the run log from its end for the Logger window.
class TestRunLogTail : public QObject {
    Q_OBJECT

    QTemporaryFile file;

    void writeFile(const QByteArray &bytes)
    {
        QVERIFY(file.open());
        // Drops what an earlier test or row left behind.
        file.resize(0);
        file.write(bytes);
        // The reader gets just the file's name, so the bytes must have left this object's buffer
        // before it looks.
        file.flush();
    }
    runlogtail::Chunk read(qint64 end, int maxLines, qint64 maxBytes, bool hidePings = false)
    {
        return runlogtail::readBefore({file.fileName(), end, maxLines, maxBytes, hidePings});
    }
    static QStringList texts(const QVector<runlogtail::Line> &lines)
    {
        QStringList texts;
        for (const runlogtail::Line &line : lines)
            texts << line.text;
        return texts;
    }
    static QByteArray numberedLines(int count)
    {
        QByteArray bytes;
        for (int n = 0; n < count; ++n)
            bytes += "line " + QByteArray::number(n) + '\n';
        return bytes;
    }
    // Six lines, the last one blank; the name in the third is all that tells a ping from another
    // request.
    static QByteArray exchange(const QByteArray &name)
    {
        return "[10:41.07.123456]\nREQ: \"AA55\"\nREQ ID: \"" + name + "\"\nANS (HEX): \"50\"\nANS: \"P\"\n\n";
    }

private slots:
    // Backwards, in parts: each part ends where the next older one starts,
    // every line carries its own offset, and together they are the file.
    void partsFromTheEndMakeUpTheFile_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<qint64>("maxBytes");
        QTest::newRow("all in one part") << 10 << 100 << qint64(1 << 20);
        // 1000 lines in parts of 300 make four parts: 300, 300, 300 and 100.
        QTest::newRow("parts by lines") << 1000 << 300 << qint64(1 << 20);
        // The text comes to about 1.09 million bytes against a budget of 307,200 per read, so here
        // the bytes and not the lines end a part.
        QTest::newRow("parts by bytes, beyond one read step") << 100000 << 100000 << qint64(300 * 1024);
    }
    void partsFromTheEndMakeUpTheFile()
    {
        QFETCH(int, lineCount);
        QFETCH(int, maxLines);
        QFETCH(qint64, maxBytes);
        const QByteArray bytes = numberedLines(lineCount);
        writeFile(bytes);
        QStringList all;
        qint64 end = bytes.size();
        int parts = 0;
        while (end > 0) {
            const runlogtail::Chunk chunk = read(end, maxLines, maxBytes);
            QVERIFY2(chunk.error.isEmpty(), qPrintable(chunk.error));
            // Without progress towards the start of the file the loop would not end.
            QVERIFY(chunk.start < end);
            QVERIFY(chunk.lines.size() <= maxLines);
            QCOMPARE(chunk.lines.first().offset, chunk.start);
            // Offsets count bytes in the file, so the text must be found again at exactly that
            // place.
            for (const runlogtail::Line &line : chunk.lines)
                QCOMPARE(bytes.mid(static_cast<int>(line.offset), line.text.size()), line.text.toUtf8());
            // Parts arrive newest first, so an older one goes in front.
            all = texts(chunk.lines) + all;
            end = chunk.start;
            ++parts;
        }
        QCOMPARE(all.join('\n') + '\n', QString::fromUtf8(bytes));
        QVERIFY(parts >= lineCount / maxLines);
    }

    // A line of megabytes, beyond what one read looks at, shows cut and
    // does not stop the reading of what lies before it.
    void aLineLongerThanAReadIsShownCut()
    {
        const QByteArray before = "before\n";
        const QByteArray longLine = QByteArray(600 * 1024, 'x') + '\n';
        writeFile(before + longLine + "after\n");
        const qint64 size = file.size();
        runlogtail::Chunk chunk = read(size, 10, 256 * 1024);
        QCOMPARE(texts(chunk.lines), QStringList{"after"});
        // The line is 600 KiB and the budget 256 KiB, so its beginning lies outside the first
        // stretch looked at. Even so, `start` must come back as the line's true beginning, offset
        // 7, right after "before" and its break.
        chunk = read(chunk.start, 10, 256 * 1024);
        QCOMPARE(chunk.lines.size(), 1);
        QCOMPARE(chunk.lines.first().text, QString(runlogtail::MAX_LINE_CHARS, 'x') + QChar(0x2026));
        QCOMPARE(chunk.start, qint64(before.size()));
        QCOMPARE(texts(read(chunk.start, 10, 256 * 1024).lines), QStringList{"before"});
    }

    // The monitor's pings leave the view whole; other exchanges, and lines
    // that only look like part of one, stay.
    void pingExchangesCanBeHidden_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("pings between lines")
            << QByteArray("a\n" + exchange("Ping") + "b\n" + exchange("Ping")) << QStringList{"a", "b"};
        QTest::newRow("another exchange stays")
            << QByteArray(exchange("Ping") + exchange("Get frame") + "c\n")
            << QStringList{"[10:41.07.123456]", "REQ: \"AA55\"", "REQ ID: \"Get frame\"", "ANS (HEX): \"50\"",
                           "ANS: \"P\"", "", "c"};
        // The three request lines are hidden even though no answer follows; the first line that
        // does not fit the exchange is shown again.
        QTest::newRow("a ping without its answer keeps what follows")
            << QByteArray("[10:41.07.123456]\nREQ: \"AA55\"\nREQ ID: \"Ping\"\nUART disconnected!\n")
            << QStringList{"UART disconnected!"};
        QTest::newRow("a time line alone stays") << QByteArray("[10:41.07.123456]\nd\n")
                                                 << QStringList{"[10:41.07.123456]", "d"};
    }
    void pingExchangesCanBeHidden()
    {
        QFETCH(QByteArray, log);
        QFETCH(QStringList, shown);
        writeFile(log);
        QCOMPARE(texts(read(log.size(), 100, 1 << 20, true).lines), shown);

        // The same lines one at a time, as they are written.
        runlogtail::PingFilter filter(true);
        // An offset of -1 stands for a line without a known place in the file. The final break is
        // chopped off, or split() would feed an extra empty line.
        QVector<runlogtail::Line> live;
        for (const QString &line : QString::fromUtf8(log).chopped(1).split('\n'))
            filter.feed({line, -1}, &live);
        // A ping is recognised at its third line, so the two before it cannot be judged on
        // arrival; flush() settles what is still undecided at the end.
        filter.flush(&live);
        QCOMPARE(texts(live), shown);
    }

    // Reading on for lines that are not hidden: a log of pings alone ends
    // the reading at the byte budget with what it found.
    void hiddenLinesDoNotCountTowardsAPart()
    {
        // A ping exchange is 71 bytes, so 5000 of them take 355,000: within the 1 MiB of the first
        // read, which reaches "first", but beyond the 256 KiB of the second, which stops among the
        // pings. Its `start` above 0 shows there is more to read.
        QByteArray log = "first\n";
        for (int n = 0; n < 5000; ++n)
            log += exchange("Ping");
        log += "last\n";
        writeFile(log);
        QCOMPARE(texts(read(log.size(), 2, 1 << 20, true).lines), (QStringList{"first", "last"}));
        const runlogtail::Chunk limited = read(log.size(), 2, 256 * 1024, true);
        QCOMPARE(texts(limited.lines), QStringList{"last"});
        QVERIFY(limited.start > 0);
    }

    void messagesAreSplitIntoTheirLines()
    {
        const QVector<runlogtail::Line> lines = runlogtail::messageLines(QStringLiteral("ANS: \"\u00e9\"\n"), 100);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).offset, qint64(100));
        // The accented letter takes two bytes in UTF-8, so the first line is 9 bytes long though
        // it has 8 characters; its break adds one.
        QCOMPARE(lines.at(1).offset, qint64(100 + 9 + 1));
        QCOMPARE(lines.at(1).text, QString());
        // An unknown offset is passed through as -1 and not counted on from.
        QCOMPARE(runlogtail::messageLines(QStringLiteral("x"), -1).first().offset, qint64(-1));
        QCOMPARE(runlogtail::shownText(QStringLiteral("a\rb")), QStringLiteral("a b"));
    }
};

// No application object is created; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestRunLogTail)
#include "tst_run_log_tail.moc"
