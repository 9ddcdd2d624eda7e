/*
 * Exercises the run log from opening to closing, together with the frame trace's time line, the
 * escaping of control characters and the start-up that opens the log. The tests print through
 * global functions and then look at the file in a temporary folder, read back as lines, and at
 * standard output, caught by swapping descriptor 1. The open log, the echo setting and the test
 * clock belong to the process, so init() and cleanup() reset them between tests. Tests that change
 * the working directory put it back themselves before they check anything.
 */
#include "base/Clock.h"
#include "base/RunLog.h"
#include "link/FrameTrace.h"
#include "app/StartUp.h"
#include "ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Splitting keeps the empty piece after a final line break, so a file of four complete lines gives
// five entries. A file that cannot be opened gives an empty list.
QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n');
}

// Runs `job` with standard output redirected into a file and returns what it printed.
template <typename F>
QByteArray captureStdout(F job)
{
    QTemporaryFile capture;
    capture.open();
    // Text buffered earlier must leave through the old descriptor, or it would turn up in the
    // capture.
    std::fflush(stdout);
    const int saved = ::dup(1);
    ::dup2(capture.handle(), 1);
    job();
    // The job's own text has to be flushed while descriptor 1 still points at the file; after the
    // restore it would go to the real output.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    // The duplicated descriptor shares its offset with `capture`, so the job's writes have left
    // the position at the end.
    capture.seek(0);
    return capture.readAll();
}

// Every file write of the process fails while it lives, as on a full disk.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default this signal ends the process. Ignored, it lets the write return with the
        // error EFBIG, which the log can then report.
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit drops to 0. The hard limit stays as it was, because an unprivileged
        // process could not raise it again in the destructor.
        rlimit none = m_saved;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // The limit goes first and the signal handler second, so that no write meets the limit with
    // the default, fatal action back in place.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedSignal);
    }

private:
    rlimit m_saved{};
    void (*m_savedSignal)(int) = nullptr;
};

} // namespace

// `start` is the moment handed to the openings and to startUp(); 3 December 2019, 14:05:09 gives
// the stem 20191203140509 that the expected file names share.
class TestRunLog : public QObject {
    Q_OBJECT
    const QDateTime start{QDate(2019, 12, 3), QTime(14, 5, 9)};

private slots:
    void init() { runlog::setEcho(runlog::Echo::StandardOutput); }
    void cleanup()
    {
        // cleanup() also runs after a failed check, which returns early from its test, so an open
        // log, a changed echo or a fixed clock does not reach the next test.
        runlog::close();
        runlog::setEcho(runlog::Echo::None);
        wallclock::setForTests({});
    }

    void headerAndFileName()
    {
        QTemporaryDir dir;
        // Neither "nested" nor "log" exists yet; opening the log has to create the whole path.
        const QString logDir = dir.filePath("nested/log");
        QString error;
        QVERIFY2(runlog::open(logDir, start, "1a2b3c4", &error), qPrintable(error));
        QCOMPARE(QFileInfo(runlog::fileName()).fileName(), QStringLiteral("20191203140509.txt"));
        const QStringList lines = fileLines(runlog::fileName());
        QCOMPARE(lines.value(0), QStringLiteral("Movrant Configuration Tool 2019.12 (03.12.2019 14:05.09, 1a2b3c4)"));
        QVERIFY(lines.value(1).startsWith("Operating system: "));
        QVERIFY(lines.value(2).contains(qVersion()));
        QCOMPARE(lines.value(3), QString(59, '='));
        // Four header lines, each with its line break, and the empty piece after the last one.
        // Other tests rely on this and find the first printed line at index 4.
        QCOMPARE(lines.size(), 5);
    }

    void partsJoinWithoutSeparatorInFileAndWithBlanksOnStdout()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(runlog::open(dir.path(), start, "x", &error));
        const QByteArray out = captureStdout([] { print("CRC16", 42, true); });
        QCOMPARE(out, QByteArray("CRC16 42 true\n"));
        QCOMPARE(fileLines(runlog::fileName()).value(4), QStringLiteral("CRC1642true"));
        print("ends with a break\n");
        // The text's own break does not replace the one print() adds: index 5 holds the text, 6
        // the empty line between the two breaks, and 7 the piece after the last.
        QCOMPARE(fileLines(runlog::fileName()).mid(5, 3), (QStringList{"ends with a break", "", ""}));
    }

    // A command line printing results on standard output echoes elsewhere or nowhere.
    void echoGoesWhereTheFrontEndSays()
    {
        // A new setting takes effect with the next print(). The capture sees descriptor 1 alone,
        // so text sent to standard error counts as empty here.
        runlog::setEcho(runlog::Echo::StandardError);
        QCOMPARE(captureStdout([] { print("to stderr"); }), QByteArray());
        runlog::setEcho(runlog::Echo::None);
        QCOMPARE(captureStdout([] { print("nowhere"); }), QByteArray());
    }

    // Processes started in the same second each get a file of their own.
    void uniqueFilesForTheSameStart()
    {
        QTemporaryDir dir;
        QString error;
        QStringList names;
        for (int n = 0; n < 3; ++n) {
            // The log is not closed between rounds: each opening moves the output on to a new
            // file, and the line printed in the round before stays in the old one. Numbering
            // starts at 2, with the first file left without a suffix.
            QVERIFY2(runlog::openUnique(dir.path(), start, "x", &error), qPrintable(error));
            names << QFileInfo(runlog::fileName()).fileName();
            print("run ", n);
        }
        QCOMPARE(names, (QStringList{"20191203140509.txt", "20191203140509-2.txt", "20191203140509-3.txt"}));
        QVERIFY(fileLines(dir.filePath("20191203140509.txt")).contains("run 0"));
    }

    // A port name becomes part of a file name and nothing more.
    void branchFileNamesKeepToTheFolder_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("file");
        QTest::newRow("local") << "/dev/ttyUSB0" << "20191203140509-ttyUSB0.txt";
        // The leading "/dev/" is dropped, and the slash that remains becomes an underscore:
        // "pts/7" turns into "pts_7".
        QTest::newRow("pseudo-terminal") << "/dev/pts/7" << "20191203140509-pts_7.txt";
        // Colons are replaced like slashes, so "://" gives three underscores, while the hyphen in
        // the host name is kept.
        QTest::newRow("network") << "rfc2217://bench-pc:4001" << "20191203140509-rfc2217___bench-pc_4001.txt";
        // The dots may stay: without slashes, ".." is just part of a name and no longer leads out
        // of the folder.
        QTest::newRow("climbing") << "../../etc/x" << "20191203140509-.._.._etc_x.txt";
        QTest::newRow("Windows") << "COM3" << "20191203140509-COM3.txt";
    }
    void branchFileNamesKeepToTheFolder()
    {
        QFETCH(QString, port);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QString error;
        QVERIFY2(runlog::openBranch(dir.path(), start, "x", port, &error), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
    }

    // What a thread writes under a branch goes to that file alone, echoed with
    // the port in front; other threads keep writing to the process's log.
    void branchesTakeTheirThreadsLines()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(runlog::open(dir.path(), start, "x", &error));
        const std::shared_ptr<runlog::Branch> branch = runlog::openBranch(dir.path(), start, "x", "COM3", &error);
        QVERIFY(branch);
        QByteArray echoed;
        std::unique_ptr<QThread> other(QThread::create([&] {
            // The scope binds the branch to the thread that creates it. The inner scope with a
            // null branch does not lift this binding, which is why "still COM3" is expected in the
            // branch's file.
            const runlog::BranchScope scope(branch);
            echoed = captureStdout([] { print("on COM3"); });
            { const runlog::BranchScope none(nullptr); print("still COM3"); }
        }));
        print("before");
        other->start();
        // The thread has to be finished before `echoed` is read and before "after" is printed,
        // since standard output is redirected for the whole process while it captures.
        QVERIFY(other->wait(10000));
        print("after");
        QCOMPARE(echoed, QByteArray("COM3: on COM3\n"));
        // A branch file starts with a header of the same four lines, skipped here by mid(4).
        QCOMPARE(fileLines(dir.filePath("20191203140509-COM3.txt")).mid(4), (QStringList{"on COM3", "still COM3", ""}));
        QCOMPARE(fileLines(runlog::fileName()).mid(4), (QStringList{"before", "after", ""}));
    }

    void traceTimesComeFromTheClock()
    {
        // The clock is fixed at 250 ms, which the trace writes as six digits of microseconds:
        // .250000.
        wallclock::fixForTests(QDateTime(QDate(2019, 12, 24), QTime(8, 5, 9, 250)));
        QCOMPARE(frametrace::timeLineNow(), QStringLiteral("[08:05.09.250000]"));
        QCOMPARE(wallclock::now().toString("yyyy-MM-dd hh:mm:ss.zzz"), QStringLiteral("2019-12-24 08:05:09.250"));
    }

    // Unlike openUnique(), open() takes the same name again for the same start and truncates what
    // is there.
    void secondStartInTheSameSecondEmptiesTheFile()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(runlog::open(dir.path(), start, "x", &error));
        print("first run");
        runlog::close();
        QVERIFY(runlog::open(dir.path(), start, "x", &error));
        QVERIFY(!fileLines(runlog::fileName()).contains("first run"));
    }

    void readBackKeepsTheWritePosition()
    {
        QTemporaryDir dir;
        QString error, contents;
        QVERIFY(runlog::open(dir.path(), start, "x", &error));
        print("one");
        // This first read is made for its side effect: it moves through the file between two
        // writes. If the position were not restored, the next lines could land in the wrong place,
        // and the sequence checked at the end would break.
        QVERIFY(runlog::readAll(&contents, &error));
        print(QStringLiteral("ANS: \"") + QChar(0) + QStringLiteral("\""));  // answers may carry NUL bytes
        print("two");
        QVERIFY(runlog::readAll(&contents, &error));
        QVERIFY(contents.endsWith(QStringLiteral("one\nANS: \"") + QChar(0) + QStringLiteral("\"\ntwo\n")));
        QVERIFY(contents.startsWith("Movrant Configuration Tool"));
    }

    // No log has been opened since cleanup() closed the previous one, so the echo is the one place
    // this line can go.
    void messagesAfterCloseReachStdoutOnly()
    {
        const QByteArray out = captureStdout([] { print("late"); });
        QCOMPARE(out, QByteArray("late\n"));
        QVERIFY(!runlog::isOpen());
    }

    void controlCharactersAreShownEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text unchanged") << "Dec  3 2019 14:05:09 PONG MBUS" << "Dec  3 2019 14:05:09 PONG MBUS";
        QTest::newRow("line breaks") << "a\r\nStatus: Done!" << "a\\r\\nStatus: Done!";
        // Tab, like CR and LF, has a short form; ESC and BEL come out as \x and two upper-case hex
        // digits, so BEL is \x07 and not \a.
        QTest::newRow("terminal controls") << "\x1B[2J\a\t" << "\\x1B[2J\\x07\\t";
        // Put together from single characters, because a NUL inside a plain literal would end the
        // string there.
        QTest::newRow("NUL, DEL, C1") << QString(QChar(0)) + QChar(0x7F) + QChar(0x9B) << "\\x00\\x7F\\x9B";
        // The input is a backslash followed by the letter n. Doubling the backslash keeps it apart
        // from a real line break, which is shown as \n.
        QTest::newRow("backslash, so an escape is never ambiguous") << "C:\\n" << "C:\\\\n";
        QTest::newRow("Latin-1 letters unchanged") << QString::fromUtf8("Žluťoučký ß") << QString::fromUtf8("Žluťoučký ß");
    }
    void controlCharactersAreShownEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(escapeControls(text), shown);
    }

    void unwritableLogDirectoryIsReported()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("log"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the directory should be
        QString error;
        QVERIFY(!runlog::open(dir.filePath("log"), start, "x", &error));
        QVERIFY(!error.isEmpty());
    }

    // A log that takes no line (a full disk; here a file size limit of 0,
    // which fails every write as a full disk does) is refused at the start,
    // by every kind of opening, and no empty file is left behind.
    void aRunLogThatTakesNoLineIsReported_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::newRow("window") << "open";
        QTest::newRow("command line") << "openUnique";
        QTest::newRow("one port of several") << "openBranch";
    }
    void aRunLogThatTakesNoLineIsReported()
    {
        QFETCH(QString, opening);
        QTemporaryDir dir;
        QString error;
        bool opened = false;
        {
            // The inner block lifts the limit before the checks run, as the test's own messages
            // may be going to a file too.
            const FileSizeLimit full;
            if (opening == "open")
                opened = runlog::open(dir.path(), start, "x", &error);
            else if (opening == "openUnique")
                opened = runlog::openUnique(dir.path(), start, "x", &error);
            else
                opened = runlog::openBranch(dir.path(), start, "x", "/dev/ttyUSB0", &error) != nullptr;
        }
        QVERIFY(!opened);
        // The prefix stops at the time stamp because the branch's file name goes on with the port,
        // where the other two do not.
        QVERIFY2(error.startsWith("Cannot write the run log " + dir.path() + "/20191203140509"), qPrintable(error));
        QVERIFY2(error.endsWith(": File too large"), qPrintable(error));
        // The file can be created under the limit, since that writes no bytes; the failed opening
        // has to remove it again.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("proceed");
        QTest::addColumn<bool>("debug");
        QTest::newRow("none") << QStringList{"movrant-config"} << true << false;
        QTest::newRow("--debug") << QStringList{"movrant-config", "--debug"} << true << true;
        QTest::newRow("unknown option") << QStringList{"movrant-config", "--verbose"} << false << false;
        QTest::newRow("positional") << QStringList{"movrant-config", "file.cfg"} << false << false;
        // An option that takes no value is refused when given one, and debug output stays off
        // although the name was recognisable.
        QTest::newRow("debug with value") << QStringList{"movrant-config", "--debug=1"} << false << false;
        QTest::newRow("menu with value") << QStringList{"movrant-config", "--from-menu=1"} << false << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, proceed);
        QFETCH(bool, debug);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // Without --from-menu the log goes to "log" below the working directory, so the test moves
        // into a temporary folder first.
        QDir::setCurrent(dir.path());
        // The debug flag outlives a single call, so an earlier row with --debug would otherwise
        // show through in this one.
        setDebug(false);
        const StartUpResult result = startUp(arguments, start);
        // This comes before the checks, because a failing one returns at once and would leave the
        // process in a folder that is being deleted.
        QDir::setCurrent(previous);
        QCOMPARE(result.proceed, proceed);
        QCOMPARE(result.exitCode != 0, !proceed);
        QCOMPARE(isDebug(), debug);
        // The run log exists with its header alone, whatever the command line said.
        QCOMPARE(fileLines(dir.filePath("log/20191203140509.txt")).size(), 5);
    }

    // A start from the menu (whose working directory is the home folder)
    // works in the user's data folder; a start from a terminal stays where it is.
    void menuStartWorksInTheDataFolder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("inDataFolder");
        QTest::addColumn<bool>("debug");
        QTest::newRow("terminal") << QStringList{"movrant-config"} << false << false;
        QTest::newRow("menu") << QStringList{"movrant-config", "--from-menu"} << true << false;
        QTest::newRow("menu, debug") << QStringList{"movrant-config", "--debug", "--from-menu"} << true << true;
    }
    void menuStartWorksInTheDataFolder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, inDataFolder);
        QFETCH(bool, debug);
        QTemporaryDir home;
        // XDG_DATA_HOME is the base folder for user data, so the program's folder becomes
        // data/movrant below `home`. Nothing creates "data" beforehand; the start has to do it.
        const ScopedEnvironment data("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        const QString previous = QDir::currentPath();
        QDir::setCurrent(home.path());
        setDebug(false);
        const StartUpResult result = startUp(arguments, start);
        // Must be read before the next line moves the process back.
        const QString workedIn = QDir::currentPath();
        QDir::setCurrent(previous);

        QVERIFY(result.proceed);
        QCOMPARE(isDebug(), debug);
        const QString dataFolder = home.filePath("data/movrant");
        QCOMPARE(workedIn, inDataFolder ? dataFolder : home.path());
        // Together with the next check: the log exists in exactly one of the two folders.
        QCOMPARE(QFile::exists(dataFolder + "/log/20191203140509.txt"), inDataFolder);
        QCOMPARE(QFile::exists(home.filePath("log/20191203140509.txt")), !inDataFolder);
    }

    void unusableDataFolderEndsTheMenuStart()
    {
        QTemporaryDir home;
        QFile blocker(home.filePath("data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the data directory should be
        const ScopedEnvironment data("XDG_DATA_HOME", blocker.fileName().toLocal8Bit());
        const QString previous = QDir::currentPath();
        QDir::setCurrent(home.path());
        const StartUpResult result = startUp({"movrant-config", "--from-menu"}, start);
        QDir::setCurrent(previous);

        QVERIFY(!result.proceed);
        QCOMPARE(result.exitCode, 1);
        // The start gives up without falling back to the working directory, so no log folder
        // appears there.
        QVERIFY(!QFile::exists(home.filePath("log")));
    }
};

// Supplies a QCoreApplication but no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestRunLog)
#include "tst_run_log.moc"
