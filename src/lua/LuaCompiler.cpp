/*
 * Compiles a script by running the outside cross compiler on files in a temporary directory.
 * compileLua locates the program from the setup, writes the input, lets runCompiler poll the
 * process until it ends, is cancelled or runs out of time, and reads the output back as bytecode.
 * LuaCompilerSetup::find picks the compiler's directory beforehand, and the list of places it
 * fills feeds the text of missingCompilerDetail. Failures travel as Result values, in which a
 * cancel keeps a kind of its own.
 */
#include "LuaCompiler.h"

#include "base/RunLog.h"
#include "base/UserDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// How often a running compile looks at its time limit and the cancel request.
constexpr int POLL_MS = 20;

#ifdef Q_OS_WIN
// Text for the run log alone: no such command is run, as the files go away with their
// CompileDirectory.
const QString DELETE_COMMAND = QStringLiteral("del");
#else
const QString DELETE_COMMAND = QStringLiteral("rm");
#endif

UiText compileError() { return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Error compiling Lua code!")); }

Failure refused(const UiText &detail) { return Failure::refused(compileError(), detail); }
Failure refused(const QString &detail) { return refused(UiText::plain(detail)); }

// A directory of the compile's own for its input and output, removed with
// everything in it when the compile ends. The compiler runs in it; the
// process's working directory is never changed, as other threads (a dry run
// for the export, the script list) rely on it, and two compiles at once
// never share their files. The run-log lines name the directory the
// compiler works in.
class CompileDirectory {
public:
    // Creates the directory at once under a unique name; a failure shows only in created(), which
    // compileLua asks before it writes anything.
    CompileDirectory()
        : m_directory(QDir::tempPath() + QStringLiteral("/movrant-luac-XXXXXX"))
    {
        print("Running frozen -> changing current directory from ", QDir::currentPath(), " to ", m_directory.path());
    }
    // Logged before the files go: m_directory is destroyed, and the directory removed with it,
    // after this body has run.
    ~CompileDirectory() { print("Changing directory back to ", QDir::currentPath()); }
    CompileDirectory(const CompileDirectory &) = delete;
    CompileDirectory &operator=(const CompileDirectory &) = delete;

    bool created() const { return m_directory.isValid(); }
    QString path() const { return m_directory.path(); }
    QString filePath(const QString &name) const { return m_directory.filePath(name); }

private:
    QTemporaryDir m_directory;
};

// A short write counts as a failure, and `error` is set only on failure. The file gets its final
// name in commit(), so the compiler cannot meet a half-written input.
bool writeInput(const QByteArray &source, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Waits without a limit after the kill, so that the process is gone before its QProcess is
// destroyed and its directory removed.
void endProcess(QProcess &process)
{
    process.kill();
    process.waitForFinished(-1);
}

// Runs the compiler to its end; a refusal or a cancel when it did not end well.
Result<void> runCompiler(const QString &program, const QString &workingDirectory, const LuaCompilerSetup &setup,
                         const CancelCheck &cancelled)
{
    print("Running Lua cross compiler: ", program, " ", luaCompilerArguments().join(QLatin1Char(' ')));
    QProcess compiler;
    compiler.setProgram(program);
    compiler.setWorkingDirectory(workingDirectory);
    compiler.setArguments(luaCompilerArguments());
    compiler.start();
    if (!compiler.waitForStarted(-1))
        return refused(compiler.errorString());
    // Nothing is fed to the compiler; closing the channel lets a read from standard input end
    // instead of waiting until the time limit.
    compiler.closeWriteChannel();

    QElapsedTimer running;
    running.start();
    // waitForFinished() returns false on a timeout but also for a process that is no longer
    // running; the state tells the two apart, so the loop does not go on after the end.
    while (!compiler.waitForFinished(POLL_MS) && compiler.state() != QProcess::NotRunning) {
        // An empty CancelCheck is the default argument of compileLua, and calling one would throw.
        if (cancelled && cancelled()) {
            endProcess(compiler);
            print("Lua cross compiler cancelled");
            return Failure::stopped();
        }
        if (running.elapsed() >= setup.timeLimitMs) {
            endProcess(compiler);
            print("Lua cross compiler ended after ", setup.timeLimitMs, " ms without a result");
            // Whole seconds, at least 1: a limit of 60000 ms is shown as 60, one of 500 ms as 1
            // rather than 0.
            return refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow",
                                                        "The Lua cross compiler did not finish within %1 s"))
                               .arg(qMax(1, setup.timeLimitMs / 1000)));
        }
    }
    // After a crash the exit code means nothing, so the exit status is tested first. A compiler
    // that fails without a message is described by QProcess's own error text.
    if (compiler.exitStatus() != QProcess::NormalExit || compiler.exitCode() != 0) {
        const QString errors = QString::fromLocal8Bit(compiler.readAllStandardError());
        print("Lua cross compiler failed: ", errors);
        return refused(errors.isEmpty() ? compiler.errorString() : errors);
    }
    return Done{};
}

} // namespace

LuaCompilerSetup LuaCompilerSetup::find()
{
    LuaCompilerSetup setup{QCoreApplication::applicationDirPath()};
    const std::optional<QString> program = platformCompilerName();
    if (!program)
        return setup;
    // Drops the leading "./" of the Linux and macOS names, as the PATH search needs a bare name:
    // "./luac_linux.cross" becomes "luac_linux.cross".
    const QString name = QFileInfo(*program).fileName();
    setup.searched = QStringList{setup.directory, userDataFolder(), QStringLiteral("PATH")};
    for (const QString &folder : {setup.directory, userDataFolder()}) {
        if (QFileInfo(QDir(folder).filePath(name)).isExecutable()) {
            setup.directory = folder;
            return setup;
        }
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        setup.directory = QFileInfo(onPath).absolutePath();
    return setup;
}

UiText missingCompilerDetail(const LuaCompilerSetup &setup)
{
    const UiText missing = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Missing lua cross binary"));
    const std::optional<QString> program = platformCompilerName();
    if (setup.searched.isEmpty() || !program)
        return missing;
    return missing + QStringLiteral("\n")
           + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Looked for %1 in: %2"))
                 .arg(QFileInfo(*program).fileName())
                 .arg(setup.searched.join(QStringLiteral(", ")));
}

std::optional<QString> platformCompilerName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("luac.cross.exe");
#elif defined(Q_OS_LINUX) || defined(Q_OS_CYGWIN)
    return QStringLiteral("./luac_linux.cross");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("./luac_mac.cross");
#else
    return std::nullopt;
#endif
}

// The two file names are relative, so they depend on the working directory that runCompiler sets.
QStringList luaCompilerArguments()
{
    return {QStringLiteral("-s"),    QStringLiteral("-cci"), QStringLiteral("32"),     QStringLiteral("-ccn"),
            QStringLiteral("int"),   QStringLiteral("32"),   QStringLiteral("-cce"),   QStringLiteral("little"),
            QStringLiteral("-o"),    LUAC_OUTPUT,            LUAC_INPUT};
}

Result<QByteArray> compileLua(const QByteArray &source, const LuaCompilerSetup &setup, const CancelCheck &cancelled)
{
    // Declared first and so destroyed last on each return path, after the output file object is
    // gone.
    const CompileDirectory directory;
    const std::optional<QString> name = platformCompilerName();
    if (!name)
        return Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Unsupported operating system!")));
    // Made absolute because the compiler starts in another directory: "/opt/tool" and
    // "./luac_linux.cross" give "/opt/tool/luac_linux.cross".
    const QString program = QDir::cleanPath(QDir(setup.directory).absoluteFilePath(*name));
    if (!QFile::exists(program))
        return refused(missingCompilerDetail(setup));
    if (!directory.created())
        return refused(QStringLiteral("no folder for the compile's files in ") + QDir::tempPath());

    QString error;
    if (!writeInput(source, directory.filePath(LUAC_INPUT), &error))
        return refused(QStringLiteral("%1: %2").arg(LUAC_INPUT, error));
    print("Lua code written to ", LUAC_INPUT);

    if (const Result<void> ran = runCompiler(program, directory.path(), setup, cancelled); !ran)
        return ran.failure();

    QFile output(directory.filePath(LUAC_OUTPUT));
    if (!output.exists())
        return refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "No binary output from Lua cross compiler!")));
    if (!output.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("%1: %2").arg(LUAC_OUTPUT, output.errorString()));
    const QByteArray bytecode = output.readAll();
    output.close();
    print("Loaded ", bytecode.size(), " Bytes from ", LUAC_OUTPUT);
    print("Deleting temporary files: ", DELETE_COMMAND, " ", LUAC_OUTPUT, " ", LUAC_INPUT);
    return bytecode;
}
