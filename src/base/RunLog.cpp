/*
 * Writes each message as one flushed UTF-8 line, either to the process's log file or to the branch
 * installed on the writing thread, then relays and echoes it. The process's file is guarded by
 * fileLock(), which opening, closing, reading and writing take; each branch has a lock of its own.
 * A new file gets its header before other threads can reach it. With neither a branch nor an open
 * log, a message is still relayed and echoed.
 */
#include "base/RunLog.h"

#include "base/BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTextStream>

#include <atomic>
#include <mutex>
#include <memory>
#include <cstdio>

namespace runlog {

// One file with its own lock, so that writers to different branches do not wait for each other. It
// is held by shared pointers: the file closes when the last of them is gone.
class Branch {
public:
    Branch(std::unique_ptr<QFile> file, const QString &port)
        : m_file(std::move(file))
        , m_port(port)
    {
    }

    void writeLine(const QString &line);
    QString port() const { return m_port; }

private:
    std::mutex m_lock;
    const std::unique_ptr<QFile> m_file;
    const QString m_port;
};

namespace {

std::mutex &fileLock()
{
    static std::mutex lock;
    return lock;
}

// The owning pointer, null while no log is open. Hold fileLock() for as long as the file behind it
// is used, since startFile() and close() delete it.
QFile *&logFile()
{
    static QFile *file = nullptr;
    return file;
}

std::atomic<bool> debugFlag{false};
std::atomic<Echo> echoStream{Echo::None};

// Null at first on each thread: a branch is not inherited, so a thread that shall write to one
// needs a BranchScope of its own.
thread_local std::shared_ptr<Branch> threadBranch;

void writeLine(QFile &file, const QString &line)
{
    file.write(line.toUtf8());
    file.write("\n");
    // Hands the line to the system at once: it outlives a crash of the process, and a failed write
    // shows in file.error(), which writeHeader() checks.
    file.flush();
}

} // namespace

QString fileNameFor(const QDateTime &start)
{
    return start.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".txt");
}

QString headerTitleLine(const QDateTime &start, const QString &buildId)
{
    return QStringLiteral("%1 %2 (%3, %4)")
        .arg(applicationName(), versionText(),
             start.toString(QStringLiteral("dd.MM.yyyy hh:mm.ss")), buildId);
}

namespace {

bool openFile(QFile &file, QIODevice::OpenMode mode, QString *error)
{
    if (file.open(mode))
        return true;
    *error = QStringLiteral("Cannot open the run log %1: %2").arg(file.fileName(), file.errorString());
    return false;
}

bool makeDir(const QString &dir, QString *error)
{
    if (QDir().mkpath(dir))
        return true;
    *error = QStringLiteral("Cannot create the log directory %1").arg(QDir(dir).absolutePath());
    return false;
}

// A run log that takes no lines (a full disk, a file size limit) is refused
// at the start, with the reason, rather than left empty without a word.
bool writeHeader(QFile &file, const QDateTime &start, const QString &buildId, QString *error)
{
    writeLine(file, headerTitleLine(start, buildId));
    writeLine(file, QStringLiteral("Operating system: ") + QSysInfo::prettyProductName() + QLatin1Char(' ')
                        + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    writeLine(file, QStringLiteral("Qt %1 (built with %2), on %3")
                        .arg(QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR), QSysInfo::buildAbi()));
    writeLine(file, QString(59, QLatin1Char('=')));
    if (file.error() == QFileDevice::NoError)
        return true;
    *error = QStringLiteral("Cannot write the run log %1: %2").arg(file.fileName(), file.errorString());
    // The message is built before this, as closing clears the error text. Windows does not remove
    // a file that is still open.
    file.close();
    QFile::remove(file.fileName());
    return false;
}

bool startFile(std::unique_ptr<QFile> file, const QDateTime &start, const QString &buildId, QString *error)
{
    if (!writeHeader(*file, start, buildId, error))
        return false;
    // The header is written by now, so a failure above leaves the earlier log installed. Deleting
    // the old QFile closes it.
    const std::lock_guard<std::mutex> locker(fileLock());
    delete logFile();
    logFile() = file.release();
    return true;
}

// `dir/<base>.txt`, or `<base>-2.txt`, ... when another process created it first.
std::unique_ptr<QFile> createUnique(const QString &dir, const QString &base, QString *error)
{
    if (!makeDir(dir, error))
        return nullptr;
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".txt") : QStringLiteral("%1-%2.txt").arg(base).arg(n);
        auto file = std::make_unique<QFile>(QDir(dir).filePath(name));
        // NewOnly fails when another process created the file first.
        if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly))
            return file;
        // With no file of that name, the open failed for another reason, such as a missing
        // permission. Higher numbers would fail alike and the loop would not end.
        if (!file->exists()) {
            openFile(*file, QIODevice::ReadWrite | QIODevice::NewOnly, error);
            return nullptr;
        }
    }
}

} // namespace

bool open(const QString &dir, const QDateTime &start, const QString &buildId, QString *error)
{
    if (!makeDir(dir, error))
        return false;
    auto file = std::make_unique<QFile>(QDir(dir).filePath(fileNameFor(start)));
    if (!openFile(*file, QIODevice::ReadWrite | QIODevice::Truncate, error))
        return false;
    return startFile(std::move(file), start, buildId, error);
}

bool openUnique(const QString &dir, const QDateTime &start, const QString &buildId, QString *error)
{
    // Takes off the four characters of ".txt", so that createUnique() can put a number before the
    // ending.
    std::unique_ptr<QFile> file = createUnique(dir, fileNameFor(start).chopped(4), error);
    return file && startFile(std::move(file), start, buildId, error);
}

void Branch::writeLine(const QString &line)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // The qualified name is needed: inside the class, the member writeLine() hides the function
    // that takes a file.
    runlog::writeLine(*m_file, line);
}

QString portFileNamePart(const QString &port)
{
    // Only ASCII letters, digits, dots and hyphens stay: "/dev/serial/by-id/x" gives
    // "serial_by-id_x". Different ports may give the same part; createUnique() then keeps their
    // files apart.
    QString part = port.startsWith(QLatin1String("/dev/")) ? port.mid(5) : port;
    for (QChar &c : part) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                          || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                          || c == QLatin1Char('-');
        if (!kept)
            c = QLatin1Char('_');
    }
    return part;
}

std::shared_ptr<Branch> openBranch(const QString &dir, const QDateTime &start, const QString &buildId,
                                   const QString &port, QString *error)
{
    const QString base = fileNameFor(start).chopped(4) + QLatin1Char('-') + portFileNamePart(port);
    std::unique_ptr<QFile> file = createUnique(dir, base, error);
    if (!file)
        return nullptr;
    if (!writeHeader(*file, start, buildId, error))
        return nullptr;
    return std::make_shared<Branch>(std::move(file), port);
}

std::shared_ptr<Branch> currentBranch() { return threadBranch; }

// Remembers the thread's branch before replacing it, and the destructor puts it back. Scopes must
// therefore end in reverse order, on the thread that made them.
BranchScope::BranchScope(std::shared_ptr<Branch> branch)
    : m_previous(threadBranch)
{
    if (branch)
        threadBranch = std::move(branch);
}

BranchScope::~BranchScope() { threadBranch = std::move(m_previous); }

void setEcho(Echo echo) { echoStream.store(echo); }

void close()
{
    const std::lock_guard<std::mutex> locker(fileLock());
    delete logFile();
    logFile() = nullptr;
}

bool isOpen()
{
    const std::lock_guard<std::mutex> locker(fileLock());
    return logFile() != nullptr;
}

QString fileName()
{
    const std::lock_guard<std::mutex> locker(fileLock());
    return logFile() ? logFile()->fileName() : QString();
}

bool readAll(QString *contents, QString *error)
{
    const std::lock_guard<std::mutex> locker(fileLock());
    QFile *file = logFile();
    if (!file) {
        *error = QStringLiteral("the run log is closed");
        return false;
    }
    // Reading moves the same position that writing uses. Unless it is put back, the next message
    // would not go to where the last one ended.
    const qint64 position = file->pos();
    if (!file->seek(0)) {
        *error = file->errorString();
        return false;
    }
    const QByteArray bytes = file->readAll();
    const bool restored = file->seek(position);
    if (!restored) {
        *error = file->errorString();
        return false;
    }
    // Answers traced in the log may hold NUL bytes: convert the whole array.
    *contents = QString::fromUtf8(bytes.constData(), bytes.size());
    return true;
}

bool extent(Extent *extent, QString *error)
{
    const std::lock_guard<std::mutex> locker(fileLock());
    QFile *file = logFile();
    if (!file) {
        *error = QStringLiteral("the run log is closed");
        return false;
    }
    extent->fileName = file->fileName();
    // The write position is the end of the last whole message, because write() holds the same lock
    // for a complete line.
    extent->size = file->pos();
    return true;
}

void write(const QStringList &parts)
{
    const QString message = parts.join(QString());
    const std::shared_ptr<Branch> branch = threadBranch;
    qint64 offset = -1;
    if (branch) {
        branch->writeLine(message);
    } else {
        const std::lock_guard<std::mutex> locker(fileLock());
        if (QFile *file = logFile()) {
            // Taken under the same lock as the write, so it is exactly where this message starts.
            // With 200 bytes written before, the offset is 200, and an extent of size 200 does not
            // include the message.
            offset = file->pos();
            writeLine(*file, message);
        }
    }
    // Emitted with no lock held: a directly connected receiver may call readAll() or extent(),
    // which would deadlock on the non-recursive mutex. Threads may thus relay in another order
    // than they wrote; the offset tells the order in the file.
    emit relay()->messageWritten(message, offset);
    const Echo target = echoStream.load();
    if (target == Echo::None)
        return;
    // One fputs per message keeps lines of different threads apart.
    std::FILE *stream = target == Echo::StandardOutput ? stdout : stderr;
    // For the parts "a" and 1, the file gets "a1" and the echo "a 1", or "COM3: a 1" from a branch
    // of port COM3.
    const QString prefix = branch ? branch->port() + QStringLiteral(": ") : QString();
    const QByteArray echo = (prefix + parts.join(QLatin1Char(' '))).toUtf8() + '\n';
    std::fputs(echo.constData(), stream);
    std::fflush(stream);
}

Relay *relay()
{
    static Relay instance;
    return &instance;
}

} // namespace runlog

bool isDebug() { return runlog::debugFlag.load(); }
void setDebug(bool on) { runlog::debugFlag.store(on); }

QString escapeControls(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, so that a received backslash followed by "n" differs from
        // a line feed. Other control characters get at least two hex digits: code 1 gives \x01,
        // DEL gives \x7F.
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\'))
            shown += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            shown += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            shown += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            shown += QStringLiteral("\\t");
        else if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            shown += QStringLiteral("\\x") + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}
