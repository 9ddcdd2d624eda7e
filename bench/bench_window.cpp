// Start-up time, memory and the connection monitor's cost, measured on the
// real window (offscreen) connected to converter-sim in a process of its own:
//   bench-window <path to converter-sim> <sample configuration>
// The start-up is timed on whole processes of movrant-config against the
// same form shown by a bare program; `bench-window --start-up` times only that.
// Every early end says why on standard error.
#include "BenchSupport.h"
#include "base/RunLog.h"
#include "app/FirstFrameReport.h"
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
#include <sched.h>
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

struct FirstFrame {
    double wallMs = 0;  // from the start of the process, as seen from here
    double cpuMs = 0;   // the processor time it had used, as it says
};

// Starts a program as a whole process and times it up to the line that says
// its first frame is drawn; it closes itself after that line.
std::optional<FirstFrame> firstFrame(const QString &program, const QString &workDir, QString *why)
{
    constexpr int FIRST_FRAME_LIMIT_MS = 30000;
    const QByteArray prefix = QByteArray(FirstFrameReport::LINE) + ", ";
    QProcess process;
    process.setWorkingDirectory(workDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MOVRANT_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    QElapsedTimer sinceStart;
    sinceStart.start();
    process.start(program, QStringList());
    std::optional<FirstFrame> frame;
    while (!frame && process.waitForReadyRead(FIRST_FRAME_LIMIT_MS)) {
        while (!frame && process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (line.startsWith(prefix))
                frame = FirstFrame{static_cast<double>(sinceStart.nsecsElapsed()) / 1e6,
                                   line.mid(prefix.size()).split(' ').value(0).toDouble()};
        }
    }
    if (!process.waitForFinished(FIRST_FRAME_LIMIT_MS))
        process.kill();
    if (!frame)
        *why = program + QStringLiteral(" drew no first frame: ")
               + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return frame;
}

QString loadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    loadavg.open(QIODevice::ReadOnly);
    return QString::fromLatin1(loadavg.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct StartUpRuns {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;

    void add(const FirstFrame &frame)
    {
        wallMs.push_back(frame.wallMs);
        cpuMs.push_back(frame.cpuMs);
    }
};

// Each start of the tool over the form's start of the same pair.
double medianRatio(const std::vector<double> &tool, const std::vector<double> &form)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < tool.size(); ++i)
        ratios.push_back(tool[i] / form[i]);
    return bench::median(ratios);
}

// The processors of a virtual machine need not be alike, and which of them
// the scheduler gives a new process can stay the same for seconds: one
// program would then keep the slower one. Both are started on the processor
// the benchmark runs on, which they inherit.
void keepToThisProcessor()
{
    cpu_set_t thisOne;
    CPU_ZERO(&thisOne);
    CPU_SET(sched_getcpu(), &thisOne);
    sched_setaffinity(0, sizeof thisOne, &thisOne);
}

// The tool and its form alone take turns, and the ratio is the median of
// each pair's: the load of a shared machine changes from one second to the
// next, and a pair of starts shares it. Which of a pair starts first
// alternates too, since the second finds the first's code still in the
// processor's caches. A first pair, not counted, brings their files into the
// page cache. The processor time is the steadier figure on a busy machine.
bool reportStartUp(FILE *results, const QString &workDir, QString *why)
{
    constexpr int RUNS = 32;
    keepToThisProcessor();
    StartUpRuns tool;
    StartUpRuns form;
    for (int run = -1; run < RUNS; ++run) {
        std::optional<FirstFrame> toolFrame;
        std::optional<FirstFrame> formFrame;
        const auto startTool = [&] { return (toolFrame = firstFrame(QStringLiteral(MOVRANT_CONFIG), workDir, why)); };
        const auto startForm = [&] {
            return (formFrame = firstFrame(QStringLiteral(WINDOW_FORM_FLOOR), workDir, why));
        };
        const bool started = run % 2 == 0 ? startTool() && startForm() : startForm() && startTool();
        if (!started)
            return false;
        if (run >= 0) {
            tool.add(*toolFrame);
            form.add(*formFrame);
        }
    }
    std::fprintf(results,
                 "start-up to the first frame drawn, whole process (offscreen), %d starts of each, taking turns "
                 "on one processor: "
                 "movrant-config median %.1f ms (%.1f ms CPU), its form alone %.1f ms (%.1f ms CPU); "
                 "ratio, median of the pairs' ratios, %.3f (CPU %.3f) (load average %s)\n",
                 RUNS, bench::median(tool.wallMs), bench::median(tool.cpuMs), bench::median(form.wallMs),
                 bench::median(form.cpuMs), medianRatio(tool.wallMs, form.wallMs),
                 medianRatio(tool.cpuMs, form.cpuMs), qPrintable(loadAverage()));
    return true;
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
    const bool startUpOnly = argc == 2 && qstrcmp(argv[1], "--start-up") == 0;
    if (argc != 3 && !startUpOnly) {
        std::fprintf(stderr, "usage: bench-window <converter-sim> <configuration.json>\n"
                             "       bench-window --start-up\n");
        return 2;
    }
    QString why;
    std::optional<QString> simulatorProgram;
    std::optional<QString> configuration;
    if (!startUpOnly) {
        simulatorProgram = existingFile(argv[1], &why);
        configuration = simulatorProgram ? existingFile(argv[2], &why) : std::nullopt;
        if (!configuration)
            return failure(why);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path()))
        return failure(QStringLiteral("no temporary working directory: ") + workDir.errorString());
    if (startUpOnly)
        return reportStartUp(bench::figuresOnlyOnStdout(), workDir.path(), &why) ? 0 : failure(why);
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

    std::fprintf(results, "resident memory: %ld KiB after start, %ld KiB connected, %ld KiB after 1800 more pings%s\n",
                 rssAfterStart, rssConnected, rssAfterHour, stillConnected ? "" : " (connection lost on the way)");
    std::fprintf(results,
                 "longest stall of the GUI thread's event loop: %lld ms during connect and automatic load, "
                 "%lld ms during save, restart and reload (target under 50 ms)\n",
                 loadStall, saveStall);
    std::fprintf(results, "connected and idle for 60 s: %d pings, %.2f s CPU = %.2f%% of one core\n", idlePings,
                 idleCpu, 100.0 * idleCpu / 60.0);
    return reportStartUp(results, workDir.path(), &why) ? 0 : failure(why);
}
