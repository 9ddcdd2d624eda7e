#include "StandInCompiler.h"
#include "TemporaryWorkDir.h"
#include "TestLog.h"
#include "lua/LuaBuildThread.h"
#include "lua/LuaBuilder.h"
#include "lua/LuaScriptList.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

#include <thread>

// The compile step and the whole build with the stand-in compiler: the
// working directory comes back on every path, nothing runs through a shell.
namespace {

// Names both functions that buildLuaCode asks for, so it passes that check as well as the
// compiler. The newline at the end lets a test append further lines.
const QString GOOD_SCRIPT = QStringLiteral("function onWake() api.loraSend(1, 'x') end\n");
const char *const MISBEHAVE = "MOVRANT_LUAC_STAND_IN";

// The bytes that the write frames carry, in order, fill included.
QByteArray writtenBytes(const QList<LuaFrame> &frames)
{
    QByteArray bytes;
    for (const LuaFrame &frame : frames) {
        // Frames with another entry carry no image bytes and are passed over. The first two
        // payload bytes are not part of the image either, so they are cut off before joining.
        if (frame.entry == CFGMGR_FRAME_CMD_WRITE_SCRATCHPAD)
            bytes += frame.payload.mid(2);
    }
    return bytes;
}

} // namespace

class TestLuaCompile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestLog> log;
    // Entered in init, so relative file names in the tests, such as fragments.frags, land here.
    std::unique_ptr<TemporaryWorkDir> workDir;

    // A QCOMPARE that fails in a helper marks the test as failed but returns from the helper
    // alone; the calling test runs on to its next line.
    void verifyBackInWorkDir()
    {
        // The temporary path may lead through a symbolic link while the system reports the
        // resolved one, so the expected side is made canonical first.
        QCOMPARE(QDir::currentPath(), QDir(workDir->path()).canonicalPath());
        // The script list still walks the user's directory.
        QCOMPARE(listAllLuaScripts().paths.value("mine"), "./mine.lua");
    }

    // The directories the compiles ran the compiler in, as the run log names them.
    QStringList compileDirectories() const
    {
        // The prefix contains the current directory. With /tmp/w as current directory, a log line
        // ending in "from /tmp/w to /tmp/c" yields /tmp/c.
        const QString switching = QStringLiteral("Running frozen -> changing current directory from %1 to ")
                                      .arg(QDir::currentPath());
        QStringList directories;
        for (const QString &line : log->lines()) {
            if (line.startsWith(switching))
                directories << line.mid(switching.size());
        }
        return directories;
    }

    // The compiler's folder holds nothing but the compiler (and what the test
    // put there), and the compile's own folder is gone with the user's script.
    void verifyNothingLeftBehind(const StandInCompiler &compiler, const QStringList &alsoThere = {})
    {
        QStringList expected = QStringList{"luac_linux.cross"} + alsoThere;
        // entryList sorts by name, so the expected list has to be sorted too: luac.out comes
        // before luac_linux.cross because "." sorts before "_".
        expected.sort();
        QCOMPARE(QDir(compiler.directory.path()).entryList(QDir::Files, QDir::Name), expected);
        const QStringList directories = compileDirectories();
        // Without this, a changed log text would give an empty list and the loop below would pass
        // without checking anything.
        QVERIFY(!directories.isEmpty());
        for (const QString &directory : directories) {
            QVERIFY(!directory.startsWith(compiler.directory.path()));
            QVERIFY2(!QFileInfo::exists(directory), qPrintable(directory));
        }
    }

private slots:
    void init()
    {
        log = std::make_unique<TestLog>();
        workDir = std::make_unique<TemporaryWorkDir>();
        QVERIFY(workDir->entered());
        // Opening for writing is enough to create the file. It stays empty, and
        // verifyBackInWorkDir looks for it in the script list.
        QFile mine(workDir->filePath("mine.lua"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
    }
    void cleanup()
    {
        // The variable belongs to the whole process and would otherwise carry over into the next
        // test. cleanup also runs after a failed test, so the reset belongs here and not at the
        // end of a test.
        qunsetenv(MISBEHAVE);
        workDir.reset();
        log.reset();
    }

    void compiles()
    {
        const StandInCompiler compiler(LUAC_STAND_IN);
        const Result<QByteArray> result = compileLua(GOOD_SCRIPT.toUtf8(), compiler.setup());
        QVERIFY(result);
        // Escape followed by "Lua" is the signature that opens precompiled Lua chunks.
        QVERIFY(result->startsWith("\x1bLua"));
        // The same script has to give the same bytes again. The tests that compare a later build
        // with an earlier compile rest on this.
        const Result<QByteArray> again = compileLua(GOOD_SCRIPT.toUtf8(), compiler.setup());
        QVERIFY(again);
        QCOMPARE(again.value(), result.value());
        // As luac does, the compiler skips a first line that starts with "#".
        QVERIFY(compileLua("#!/usr/bin/env lua\n" + GOOD_SCRIPT.toUtf8(), compiler.setup()));
        verifyNothingLeftBehind(compiler);
        verifyBackInWorkDir();
        const QStringList lines = log->lines();
        // Input and output are named without a folder because the compiler runs inside the
        // compile's own directory; only the program itself has a full path.
        QVERIFY(lines.contains(QStringLiteral("Running Lua cross compiler: %1/luac_linux.cross -s -cci 32 -ccn int 32 "
                                              "-cce little -o luac.out luac_input.lua")
                                   .arg(compiler.directory.path())));
        // The log speaks of changing directories, yet the process's own directory stays put during
        // a compile, as compileLeavesTheWorkingDirectoryAlone checks.
        QVERIFY(lines.contains(QStringLiteral("Changing directory back to ") + QDir::currentPath()));
        QVERIFY(lines.contains(QStringLiteral("Loaded %1 Bytes from luac.out").arg(result->size())));
        QVERIFY(lines.contains("Deleting temporary files: rm luac.out luac_input.lua"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("misbehave");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("detail");
        // The text after "fail:" comes back as the failure's detail, with the newline that ends
        // the compiler's message kept.
        QTest::newRow("compiler fails") << "fail:luac.cross: out of registers" << GOOD_SCRIPT
                                        << "luac.cross: out of registers\n";
        QTest::newRow("syntax error") << "" << "x = = 1" << "luac-stand-in: luac_input.lua:1: unexpected symbol near '='\n";
        QTest::newRow("no output, an old one left behind") << "no-output" << GOOD_SCRIPT
                                                           << "No binary output from Lua cross compiler!";
        // refusals passes 300 to setup(), and the message shows that limit as 1 s.
        QTest::newRow("compiler hangs") << "hang" << GOOD_SCRIPT << "The Lua cross compiler did not finish within 1 s";
    }
    void refusals()
    {
        QFETCH(QString, misbehave);
        QFETCH(QString, code);
        QFETCH(QString, detail);
        const StandInCompiler compiler(LUAC_STAND_IN);
        // Bait for a compile that looks for its output in the compiler's folder: it would find
        // these five bytes and take them for bytecode. In the row without output the compile must
        // still be refused.
        QFile stale(compiler.directory.filePath("luac.out"));
        QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("stale") == 5);
        stale.close();
        qputenv(MISBEHAVE, misbehave.toUtf8());

        QElapsedTimer clock;
        clock.start();
        const Result<QByteArray> result = compileLua(code.toUtf8(), compiler.setup(300));
        // Generous enough for a slow machine, yet short enough to show that the hanging compiler
        // was ended and not waited out.
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!result);
        QCOMPARE(result.kind(), Failure::Kind::Refused);
        QCOMPARE(result.failure().text.source(), "Error compiling Lua code!");
        QCOMPARE(result.failure().detail.source(), detail);
        // The user's script does not stay behind; an old output is not the compile's to remove.
        verifyNothingLeftBehind(compiler, {"luac.out"});
        verifyBackInWorkDir();
    }

    // While a compile runs (here one that hangs until cancelled), the
    // process's working directory stays the user's and the compiler's folder
    // gets none of the compile's files.
    void compileLeavesTheWorkingDirectoryAlone()
    {
        const StandInCompiler compiler(LUAC_STAND_IN);
        qputenv(MISBEHAVE, "hang");
        // The build runs in its own thread, so the test can look at the directories while the
        // compiler is still hanging.
        LuaBuildThread builder({GOOD_SCRIPT, false, false, compiler.setup()});
        builder.start();
        // Polls the log instead of sleeping for a fixed time; the checks below make sense only
        // once the compile has begun.
        QTRY_VERIFY_WITH_TIMEOUT(log->lines().join('\n').contains("Running Lua cross compiler"), 10000);
        verifyBackInWorkDir();
        QCOMPARE(QDir(compiler.directory.path()).entryList(QDir::Files), QStringList{"luac_linux.cross"});
        QCOMPARE(compileDirectories().size(), 1);
        // Proves that the compile's folder exists at this moment, so its absence after the end
        // shows that it was removed.
        QVERIFY(QFile::exists(compileDirectories().first() + "/luac_input.lua"));
        // The stop has to come first, since waitForEnd alone would sit behind the hanging
        // compiler. The folder is checked after the thread has ended.
        builder.requestStop();
        builder.waitForEnd();
        verifyNothingLeftBehind(compiler);
    }

    // Two compiles at once (the export's dry run beside a Send) each get
    // the bytecode of their own script.
    void compilesAtOnceKeepTheirFiles()
    {
        const StandInCompiler compiler(LUAC_STAND_IN);
        QStringList scripts;
        QList<QByteArray> alone;
        for (int n = 0; n < 4; ++n) {
            // Each script differs by one line, for n = 2 "local v2 = 2", so bytecode handed to the
            // wrong compile shows up in the comparison.
            scripts << GOOD_SCRIPT + QStringLiteral("local v%1 = %1\n").arg(n);
            alone << compileLua(scripts.last().toUtf8(), compiler.setup()).value();
        }
        // One slot per thread, allocated before the first thread starts. Each thread writes its
        // own element, so no lock is needed, and a slot left empty means a failed compile.
        std::vector<std::optional<QByteArray>> together(static_cast<size_t>(scripts.size()));
        std::vector<std::thread> compiles;
        // n is captured by value because the loop goes on changing it while the threads run; the
        // rest is captured by reference and outlives them thanks to the join below.
        for (int n = 0; n < scripts.size(); ++n)
            compiles.emplace_back([&, n] {
                const Result<QByteArray> compiled = compileLua(scripts.at(n).toUtf8(), compiler.setup());
                if (compiled)
                    together[static_cast<size_t>(n)] = compiled.value();
            });
        // All threads are joined before the first QCOMPARE. A failing one returns from the test,
        // and destroying a std::thread that is still joinable terminates the program.
        for (std::thread &compile : compiles)
            compile.join();
        for (int n = 0; n < scripts.size(); ++n)
            QCOMPARE(together.at(static_cast<size_t>(n)), std::optional<QByteArray>(alone.at(n)));
        verifyNothingLeftBehind(compiler);
        verifyBackInWorkDir();
    }

    void compilerMissingOrNotStartable()
    {
        QTemporaryDir empty;
        // This setup lists no searched places, so the detail is the bare message without the
        // "Looked for" line.
        Result<QByteArray> result = compileLua(GOOD_SCRIPT.toUtf8(), LuaCompilerSetup{empty.path()});
        QVERIFY(!result);
        QCOMPARE(result.failure().detail.source(), "Missing lua cross binary");
        verifyBackInWorkDir();

        QFile notAProgram(empty.filePath("luac_linux.cross"));
        // Now a file has the right name, but it is plain text created without execute permission,
        // so the failure comes from starting it and not from looking for it.
        QVERIFY(notAProgram.open(QIODevice::WriteOnly) && notAProgram.write("text") == 4);
        notAProgram.close();
        result = compileLua(GOOD_SCRIPT.toUtf8(), LuaCompilerSetup{empty.path()});
        QVERIFY(!result);
        QCOMPARE(result.failure().text.source(), "Error compiling Lua code!");
        QVERIFY(!result.failure().detail.isEmpty());
        verifyBackInWorkDir();
    }

    // The directory is handed to the system as it is, never to a shell.
    void directoryWithShellCharacters()
    {
        // The folder name holds a space, both kinds of quotes, a command substitution and a
        // semicolon. A shell would run "touch pwned" in the compiler's folder or in the current
        // one, hence the two checks below.
        const StandInCompiler compiler(LUAC_STAND_IN, QStringLiteral("a b'c\"$(touch pwned);d-XXXXXX"));
        QVERIFY(compileLua(GOOD_SCRIPT.toUtf8(), compiler.setup()));
        QVERIFY(!QFile::exists(compiler.directory.filePath("pwned")));
        QVERIFY(!QFile::exists("pwned"));
        verifyBackInWorkDir();
    }

    void cancelEndsTheCompiler()
    {
        const StandInCompiler compiler(LUAC_STAND_IN);
        qputenv(MISBEHAVE, "hang");
        LuaBuildThread builder({GOOD_SCRIPT, false, false, compiler.setup()});
        std::optional<LuaBuild> built;
        // The direct connection runs the lambda in the builder's thread as the signal is emitted.
        // A queued one would need an event loop here, and built would still be empty after
        // waitForEnd.
        connect(&builder, &LuaBuildThread::built, &builder, [&](const LuaBuild &build) { built = build; },
                Qt::DirectConnection);
        QElapsedTimer clock;
        clock.start();
        builder.start();
        // Gives the build time to reach the hanging compiler, so that the stop meets a running
        // process.
        QTest::qWait(300);
        builder.requestStop();
        builder.waitForEnd();
        QVERIFY(clock.elapsed() < 5000);
        // Cancelling is an outcome of its own: neither a refusal nor a build with frames.
        QVERIFY(built && built->cancelled && !built->refusal && built->frames.isEmpty());
        QVERIFY(log->lines().contains("Lua cross compiler cancelled"));
        verifyBackInWorkDir();
    }

    void missingFunctionsStopBeforeTheCompiler()
    {
        const StandInCompiler compiler(LUAC_STAND_IN);
        // An empty script lacks every required function, and the detail names them together in one
        // refusal.
        const LuaBuild build = buildLuaCode({QString(), false, false, compiler.setup()});
        QVERIFY(build.refusal);
        QCOMPARE(build.refusal->text.source(), "Missing functions in your Lua script!");
        QCOMPARE(build.refusal->detail.source(), "onWake, api.loraSend");
        QVERIFY(!log->lines().join('\n').contains("Running Lua cross compiler"));
    }

    // The fragments file of the user's directory follows the image; a dry
    // run keeps every bytecode byte in front of it.
    void fragmentsJoinTheImage_data()
    {
        QTest::addColumn<bool>("dryRun");
        QTest::newRow("upload") << false;
        QTest::newRow("dry run") << true;
    }
    void fragmentsJoinTheImage()
    {
        QFETCH(bool, dryRun);
        const StandInCompiler compiler(LUAC_STAND_IN);
        const QByteArray bytecode = compileLua(GOOD_SCRIPT.toUtf8(), compiler.setup()).value();
        // The length is given without the literal's closing zero: three control bytes, a space and
        // nine letters make 13.
        const QByteArray fragments("\x01\x02\x03 fragments", 13);
        QFile file("fragments.frags");
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(fragments) == fragments.size());
        file.close();

        const LuaBuild build = buildLuaCode({GOOD_SCRIPT, false, dryRun, compiler.setup()});
        QVERIFY(build.succeeded());
        // A dry run's image is assembled without the script's text. Using assembleLuaImage for the
        // expected front leaves this test to check just how the fragments are joined to it.
        const QByteArray front = assembleLuaImage(bytecode, dryRun ? QByteArray() : GOOD_SCRIPT.toUtf8());
        const QByteArray image = writtenBytes(build.frames);
        // The last byte of the front is left out because the fill starts in its place.
        QVERIFY(image.startsWith(front.left(front.size() - 1)));
        const int fragmentsAt = image.indexOf(fragments);
        // The fragments start at a multiple of four. If they are missing, indexOf gives -1 and -1
        // % 4 is -1, so the comparison fails as well.
        QCOMPARE(fragmentsAt % 4, 0);
        QVERIFY(fragmentsAt >= front.size());
        QCOMPARE(image.at(fragmentsAt - 1), '\0');
        // Spaces fill the gap and a zero byte closes it. With a front of 10 bytes and fragments at
        // 12, bytes 0 to 8 are the front's, 9 and 10 are spaces and 11 is the zero. With a front
        // of 12 bytes there are no spaces.
        QCOMPARE(image.mid(front.size() - 1, fragmentsAt - front.size()), QByteArray(fragmentsAt - front.size(), ' '));
        QCOMPARE(build.dryRunList.isEmpty(), !dryRun);
        verifyBackInWorkDir();
    }
};

QTEST_GUILESS_MAIN(TestLuaCompile)
#include "tst_lua_compile.moc"
