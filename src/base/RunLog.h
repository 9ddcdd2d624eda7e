#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <type_traits>

// The run log: one text file per start, one line per message, each message
// also echoed to the stream the front end chose. Safe to call from any thread.
// The front end that owns the process opens and closes it.
namespace runlog {

// Where every message is echoed besides the file: nowhere until the front end
// says; the window echoes to standard output, a command line that prints
// results there uses standard error or nothing.
enum class Echo { StandardOutput, StandardError, None };

// Text form of one value of a log message.
inline QString logText(const QString &v) { return v; }
inline QString logText(const char *v) { return QString::fromUtf8(v); }
inline QString logText(const QByteArray &v) { return QString::fromUtf8(v); }
inline QString logText(QChar v) { return QString(v); }
inline QString logText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T>>>
QString logText(T v) { return QString::number(v); }

// Writes one message: the values joined without separator to the file,
// joined with single blanks to the echo stream.
void write(const QStringList &parts);

// Opens `dir/<yyyyMMddhhmmss>.txt` (creating `dir`, emptying an existing file)
// and writes the four header lines. Returns false with the reason otherwise.
bool open(const QString &dir, const QDateTime &start, const QString &buildId, QString *error);
// Files of one start time get "-2", "-3", ... so that processes started in
// the same second never share a file.
bool openUnique(const QString &dir, const QDateTime &start, const QString &buildId, QString *error);
// A run log of its own for one converter, when a process serves several at
// once: `dir/<yyyyMMddhhmmss>-<port>.txt` with the same header. What a thread
// writes while a BranchScope of it is installed goes there (echoed with the
// port in front) instead of into the process's log.
class Branch;
std::shared_ptr<Branch> openBranch(const QString &dir, const QDateTime &start, const QString &buildId,
                                   const QString &port, QString *error);
// The port as part of a file name: "/dev/ttyUSB0" gives "ttyUSB0", "tcp://host:4001" "tcp___host_4001".
QString portFileNamePart(const QString &port);
// The branch installed on this thread, if any.
std::shared_ptr<Branch> currentBranch();
class BranchScope {
public:
    // A null branch leaves the thread's as it is.
    explicit BranchScope(std::shared_ptr<Branch> branch);
    ~BranchScope();
    BranchScope(const BranchScope &) = delete;
    BranchScope &operator=(const BranchScope &) = delete;

private:
    std::shared_ptr<Branch> m_previous;
};

void setEcho(Echo echo);
void close();
bool isOpen();
QString fileName();

// Reads the whole file under the writers' lock, keeping the write position.
bool readAll(QString *contents, QString *error);

// The process's run log as it stands between two messages: a reader of the
// file's first `size` bytes gets every message relayed with an offset below
// `size`, and none of those relayed after.
struct Extent {
    QString fileName;
    qint64 size = 0;
};
bool extent(Extent *extent, QString *error);

// The header's first line, e.g. "Movrant Configuration Tool 2019.12 (03.12.2019 14:05.09, 1a2b3c4)".
QString headerTitleLine(const QDateTime &start, const QString &buildId);
QString fileNameFor(const QDateTime &start);

// Emits every message after it was written, for the Logger window.
// Receivers on another thread get it queued, in each thread's writing order.
// `fileOffset` is where the message starts in the process's run log, -1
// when it went elsewhere (a branch, or a closed log).
class Relay : public QObject {
    Q_OBJECT
signals:
    void messageWritten(const QString &message, qint64 fileOffset);
};
Relay *relay();

} // namespace runlog

// Text that came from the converter, fit for the run log and for plain
// output: control characters (C0, DEL, C1) and the backslash are shown as
// escapes (\n, \r, \t, \\, \xHH), so that such text can neither start a line
// of its own nor drive a terminal.
QString escapeControls(const QString &text);

// The run-log function through which every diagnostic line goes.
template <typename... Args>
void print(const Args &...args)
{
    runlog::write(QStringList{runlog::logText(args)...});
}

// Process-wide debug flag, set once from the command line before the window exists.
bool isDebug();
void setDebug(bool on);
