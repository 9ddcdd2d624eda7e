/*
 * Checks the script list, saving, and LoadFromFileThread, all with real files in a working
 * directory made anew for each test. load() runs one worker from start to end and leaves its
 * results in the fixture's members, where the tests compare them with the expected text or bytes
 * and the recorded progress events. The text encoding is that of the locale codec, which is set
 * for the whole process and therefore put back to UTF-8 after each test.
 */
#include "TemporaryWorkDir.h"
#include "TestLog.h"
#include "WorkerRecorder.h"
#include "link/ConverterSession.h"
#include "lua/LoadFromFileThread.h"
#include "lua/LuaScriptFile.h"
#include "lua/LuaScriptList.h"

#include <QTextCodec>
#include <QtTest>

// Script files: the list under the working directory, saving, and the
// loading worker in text and binary mode.
namespace {

// Creates missing folders first, so "sub/deeper/b.lua" works in an empty directory. It aborts on
// failure because a QVERIFY would leave this helper alone and let the test go on without its file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TestLuaFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<TestLog> log;
    std::unique_ptr<TemporaryWorkDir> workDir;
    // The worker needs a session even to read a file, as it shares the bus lock with other work.
    ConverterSession noConverter;
    WorkerRecorder recorded;
    // Empty means that the signal did not come, which differs from an empty text: loading an empty
    // file must give "".
    std::optional<QString> text;
    std::optional<QByteArray> bytes;

    void load(const QString &fileName, LoadFromFileThread::Mode mode)
    {
        recorded = {};
        text.reset();
        bytes.reset();
        LoadFromFileThread loader(noConverter, fileName, mode);
        // Watching and connecting come before start(), or the first events could be missed.
        recorded.watch(&loader);
        // The direct connections run in the worker's thread, as no event loop runs here. The
        // members are read after waitForEnd, when the worker can no longer write them.
        connect(&loader, &LoadFromFileThread::loadFromFile, &loader, [this](const QString &t) { text = t; },
                Qt::DirectConnection);
        connect(&loader, &LoadFromFileThread::loadFromFileByteArray, &loader,
                [this](const QByteArray &b) { bytes = b; }, Qt::DirectConnection);
        loader.start();
        loader.waitForEnd();
        // Succeeds only if the worker has given the bus lock back; it is released at once for the
        // next load.
        QVERIFY(noConverter.busLock()->tryLock());
        noConverter.busLock()->unlock();
    }

private slots:
    // Fixes the encoding so that the results do not depend on the machine's locale.
    void initTestCase() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8")); }
    void init()
    {
        log = std::make_unique<TestLog>();
        workDir = std::make_unique<TemporaryWorkDir>();
        QVERIFY(workDir->entered());
    }
    void cleanup()
    {
        // Undoes the Latin-1 setting of failedSaveKeepsTheOldFile, even if that test fails
        // halfway.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        workDir.reset();
        log.reset();
    }

    void scriptList()
    {
        for (const char *name : {"a.lua", "sub/a.lua", "Setup.lua", "app.lua", "notes.lua.txt", "x.luac",
                                 ".hidden.lua", "readme.txt", "sub/deeper/b.lua"})
            writeFile(QString::fromLatin1(name), "--\n");
        QVERIFY(QFile::link("sub", "linked"));
        const LuaScriptList list = listAllLuaScripts();
        // A name is the part before ".lua", so notes.lua.txt and x.luac are listed and .hidden.lua
        // has an empty name. Capitals sort before small letters. The link to sub is not followed,
        // or a and b would appear once more.
        QCOMPARE(list.names, (QStringList{"", "Setup", "a", "a", "app", "b", "notes", "x"}));
        // Two files share the name a, and the map keeps the one in sub. That is why there are
        // eight names but seven paths.
        QCOMPARE(list.paths.value("a"), "./sub/a.lua");
        QCOMPARE(list.paths.value("b"), "./sub/deeper/b.lua");
        QCOMPARE(list.paths.value("notes"), "./notes.lua.txt");
        QCOMPARE(list.paths.value(""), "./.hidden.lua");
        QCOMPARE(list.paths.size(), 7);
    }

    void loadText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("loaded");
        // Holds all three kinds of line end, CR LF, CR and LF, and each becomes one LF.
        QTest::newRow("line ends become LF") << QByteArray("a\r\nb\rc\n") << "a\nb\nc\n";
        // As Lua counts lines: LF CR is one line end, and CR LF CR LF two.
        QTest::newRow("LF CR is one line end") << QByteArray("a\n\rb\n\r\n\rc") << "a\nb\n\nc";
        QTest::newRow("CR LF twice, LF alone twice") << QByteArray("a\r\n\r\nb\n\nc\r\r") << "a\n\nb\n\nc\n\n";
        QTest::newRow("UTF-8") << QByteArray("s = '\xC3\xBC'") << "s = 'ü'";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void loadText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, loaded);
        writeFile("script.lua", content);
        load("script.lua", LoadFromFileThread::Mode::Text);
        QCOMPARE(text, std::optional<QString>(loaded));
        QVERIFY(!bytes);
        // The size is that of the loaded text: the 7 bytes of "a\r\nb\rc\n" are reported as 6 B.
        QCOMPARE(recorded.events, (QStringList{"enable 0", "status Loading file script.lua...", "progress 0",
                                               QStringLiteral("status File loaded successfully (%1 B)")
                                                   .arg(loaded.size()),
                                               "enable 1", "progress 100"}));
    }

    void loadBinary()
    {
        // The length is given because the data starts with a zero byte, at which a plain literal
        // would end. CR LF has to survive, since binary mode converts nothing.
        const QByteArray firmware("\x00\xFF\r\n\x80", 5);
        writeFile("image.fw", firmware);
        load("image.fw", LoadFromFileThread::Mode::Binary);
        QCOMPARE(bytes, std::optional<QByteArray>(firmware));
        QVERIFY(!text);
        QVERIFY(recorded.events.contains("status File loaded successfully (5 B)"));
    }

    // The status says why, since the command line shows nothing more.
    void unreadable_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "gone.lua" << "No such file or directory";
        QTest::newRow("not text") << "binary.lua"
                                  << "it is not text in the system's encoding (UTF-8); save it in that encoding";
        QTest::newRow("a Latin-1 byte in a comment") << "latin1.lua"
                                                     << "it is not text in the system's encoding (UTF-8); save it in that encoding";
    }
    void unreadable()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, reason);
        writeFile("binary.lua", QByteArray("\xFF\xFE\x00\x81", 4));
        // The literal is split before the "e" because a hex escape takes in every hex digit that
        // follows. The two Latin-1 bytes are not valid UTF-8, and the whole file is refused
        // although they stand in a comment.
        writeFile("latin1.lua", QByteArray("-- Gr\xFC\xDF" "e\nfunction onWake()\nend\n"));
        load(fileName, LoadFromFileThread::Mode::Text);
        QVERIFY(!text && !bytes);
        // A failed load ends with the same two events as a good one, so the interface is enabled
        // again.
        QCOMPARE(recorded.events, (QStringList{"enable 0", "status Loading file " + fileName + "...", "progress 0",
                                               "status Could not load file " + fileName + ": " + reason + "!",
                                               "enable 1", "progress 100"}));
    }

    void saveAndLoadBack()
    {
        const QString script = QStringLiteral("-- ü\nfunction onWake()\nend\n");
        QVERIFY(saveLuaScript("saved.lua", script));
        load("saved.lua", LoadFromFileThread::Mode::Text);
        QCOMPARE(text, std::optional<QString>(script));
        // Saving leaves no second file behind that the script list would show.
        QCOMPARE(listAllLuaScripts().names, QStringList{"saved"});
    }

    void failedSaveKeepsTheOldFile()
    {
        writeFile("kept.lua", "old = 1\n");
        // Latin-1 has no euro sign, so the text below cannot be encoded and the save must fail
        // before it touches the old file.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
        Result<void> saved = saveLuaScript("kept.lua", QStringLiteral("price = '€'\n"));
        QVERIFY(!saved);
        QCOMPARE(saved.failure().text.source(), "Failed to save lua file!");
        QFile kept("kept.lua");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old = 1\n"));

        // Missing folders are not created when saving; the failure carries a reason in its detail.
        saved = saveLuaScript("no/such/dir/x.lua", QStringLiteral("x = 1\n"));
        QVERIFY(!saved && !saved.failure().detail.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLuaFiles)
#include "tst_lua_files.moc"
