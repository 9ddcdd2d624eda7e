// Start-up time, memory and the connection monitor's cost, measured on the
// real window (offscreen) connected to converter-sim in a process of its own:
//   bench-window <path to converter-sim> <sample configuration>
// Every early end says why on standard error.
#include "BenchSupport.h"
#include "base/RunLog.h"
#include "app/StartUp.h"
#include "base/ProtocolTiming.h"
#include "ui/ConfigGuiApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sys/resource.h>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitForStatus(ConfigGuiApp &window, const QString &text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!window.lblStatus->text().contains(text) && timer.elapsed() < timeoutMs)
        runEventLoopFor(10);
    return window.lblStatus->text().contains(text);
}

// The longest time the GUI thread's event loop went without serving a
// timer that asks to run every few milliseconds, beyond that interval.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_sinceTick.restart();
            m_longest = std::max(m_longest, gap - TICK_MS);
        });
        reset();
        m_timer.start(TICK_MS);
    }
    void reset()
    {
        m_longest = 0;
        m_sinceTick.start();
    }
    void stop() { m_timer.stop(); }
    qint64 longestMs() const { return m_longest; }

private:
    static constexpr int TICK_MS = 5;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

int countLoads(const QString &logFile)
{
    QFile file(logFile);
    file.open(QIODevice::ReadOnly);
    return file.readAll().count("Loaded device info: ");
}

int countPings(const QString &logFile)
{
    QFile file(logFile);
    file.open(QIODevice::ReadOnly);
    return file.readAll().count("REQ ID: \"Ping\"");
}

int failure(const QString &why)
{
    std::fprintf(stderr, "bench-window: %s\n", qPrintable(why));
    return 1;
}

// The paths as given, relative to the directory the benchmark was started
// in: it runs in a temporary directory of its own.
std::optional<QString> existingFile(const char *argument, QString *why)
{
    const QFileInfo file(QString::fromLocal8Bit(argument));
    if (file.isFile())
        return file.absoluteFilePath();
    *why = QStringLiteral("no such file: ") + file.filePath();
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-window <converter-sim> <configuration.json>\n");
        return 2;
    }
    QString why;
    const std::optional<QString> simulatorProgram = existingFile(argv[1], &why);
    const std::optional<QString> configuration = simulatorProgram ? existingFile(argv[2], &why) : std::nullopt;
    if (!configuration)
        return failure(why);
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path()))
        return failure(QStringLiteral("no temporary working directory: ") + workDir.errorString());
    if (!startUp({QStringLiteral("bench-window")}, QDateTime::currentDateTime()).proceed)
        return failure(QStringLiteral("the window's start-up failed (its reason above)"));
    // After the window's start-up, which echoes the run log to standard output.
    FILE *results = bench::figuresOnlyOnStdout();
    const QString logFile = runlog::fileName();
    QApplication app(argc, argv);
    // A message box would wait for a click: the benchmark only logs them.
    ConfigGuiApp::setMessageBoxHookForTests([](ConfigGuiApp::MessageKind, const QString &, const QString &) {});
    auto window = std::make_unique<ConfigGuiApp>();
    window->show();
    QCoreApplication::processEvents();
    const qint64 startUpMs = sinceStart.elapsed();
    const long rssAfterStart = residentKiB();

    const QString link = workDir.filePath(QStringLiteral("tty"));
    QProcess simulator;
    simulator.start(*simulatorProgram, {QStringLiteral("--link"), link, QStringLiteral("--config"), *configuration});
    if (!simulator.waitForReadyRead(5000)) {
        simulator.waitForFinished(1000);
        return failure(QStringLiteral("converter-sim did not start: ")
                       + (simulator.error() == QProcess::FailedToStart
                              ? simulator.errorString()
                              : QString::fromLocal8Bit(simulator.readAllStandardError()).trimmed()));
    }
    window->cbSerial->setCurrentText(link);
    StallWatch stalls;
    window->pbConnect_clicked();
    if (!waitForStatus(*window, QStringLiteral("connected"), 10000))
        return failure(QStringLiteral("the simulator did not connect"));
    runEventLoopFor(5000);  // let the automatic load finish
    const qint64 loadStall = stalls.longestMs();

    // Save To Device, the restart and the automatic reload that follows it.
    stalls.reset();
    const int loadsBefore = countLoads(logFile);
    window->pbSaveDevice_clicked();
    QElapsedTimer saving;
    saving.start();
    while (countLoads(logFile) == loadsBefore && saving.elapsed() < 30000)
        runEventLoopFor(100);
    runEventLoopFor(1000);
    const qint64 saveStall = stalls.longestMs();
    stalls.stop();

    const double cpuBefore = cpuSeconds();
    const int pingsBefore = countPings(logFile);
    runEventLoopFor(60000);
    const double idleCpu = cpuSeconds() - cpuBefore;
    const int idlePings = countPings(logFile) - pingsBefore;
    const long rssConnected = residentKiB();

    // An hour of pings (1800 at one per 2 s) with every wait at a tenth.
    timing::setTimingScaleForTests(0.1);
    const int pingsBeforeHour = countPings(logFile);
    while (countPings(logFile) - pingsBeforeHour < 1800)
        runEventLoopFor(1000);
    timing::setTimingScaleForTests(1.0);
    const long rssAfterHour = residentKiB();
    const bool stillConnected = window->lblStatus->text().contains(QStringLiteral("connected"));

    window->close();
    window.reset();
    simulator.terminate();
    simulator.waitForFinished(3000);

    std::fprintf(results, "start-up to a shown window (offscreen): %lld ms\n", startUpMs);
    std::fprintf(results, "resident memory: %ld KiB after start, %ld KiB connected, %ld KiB after 1800 more pings%s\n",
                 rssAfterStart, rssConnected, rssAfterHour, stillConnected ? "" : " (connection lost on the way)");
    std::fprintf(results,
                 "longest stall of the GUI thread's event loop: %lld ms during connect and automatic load, "
                 "%lld ms during save, restart and reload (target under 50 ms)\n",
                 loadStall, saveStall);
    std::fprintf(results, "connected and idle for 60 s: %d pings, %.2f s CPU = %.2f%% of one core\n", idlePings,
                 idleCpu, 100.0 * idleCpu / 60.0);
    return 0;
}
