// Start-up time, memory and the connection monitor's cost, measured on the
// real window (offscreen) connected to converter-sim in a process of its own;
// the Logger opened on run logs of 20 and 100 MiB, and a 5 MB console burst
// with the Logger open (the longest stall of the GUI thread in each):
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
#include "ui/WindowServices.h"
#include "app/Logger.h"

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
#include <memory>
#include <optional>
#include <utility>
#include <vector>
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

Logger *loggerWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *logger = qobject_cast<Logger *>(widget))
            return logger;
    return nullptr;
}

// Lines as the connection monitor leaves them, until the run log holds that many bytes.
void growRunLog(qint64 bytes)
{
    const QString file = runlog::fileName();
    for (int n = 0; QFileInfo(file).size() < bytes; ++n) {
        for (int i = 0; i < 1000; ++i) {
            print("[10:41.07.", QString::number(n * 1000 + i).rightJustified(6, QLatin1Char('0')), "]");
            print("REQ: \"AA55FF00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000AA\"");
            print("REQ ID: \"Ping\"");
            print("ANS (HEX): \"504F4E47204D425553\"");
            print("ANS: \"PONG MBUS\"\n");
        }
        // The hidden Logger's share of the messages, as the window would have it.
        QCoreApplication::processEvents();
    }
}

struct LoggerFigures {
    double megabytes = 0;
    qint64 shownMs = 0;      // from the click to the newest lines shown
    qint64 longestStall = 0;
    long residentGrowthKiB = 0;
};

// Opens the Logger on the run log as it stands and follows it while more
// lines come, for a few seconds; then closes it.
LoggerFigures openLoggerOn(ConfigGuiApp &window, qint64 bytes)
{
    growRunLog(bytes);
    LoggerFigures figures;
    figures.megabytes = static_cast<double>(QFileInfo(runlog::fileName()).size()) / (1024.0 * 1024.0);
    const long before = residentKiB();
    Logger *logger = loggerWindow();
    StallWatch stalls;
    QElapsedTimer shown;
    shown.start();
    window.openLoggerWindow();
    while (logger->isReading())
        runEventLoopFor(1);
    figures.shownMs = shown.elapsed();
    // Following: 200 lines a second, as a busy save traces them.
    for (int n = 0; n < 600; ++n) {
        print("REQ ID: \"Get frame\" following ", n);
        runEventLoopFor(5);
    }
    figures.longestStall = stalls.longestMs();
    figures.residentGrowthKiB = residentKiB() - before;
    logger->close();
    return figures;
}

void reportLogger(FILE *results, const LoggerFigures &figures)
{
    std::fprintf(results,
                 "Logger opened on a %.1f MiB run log: newest lines shown after %lld ms, longest GUI stall %lld ms "
                 "while opening and following 600 more lines (ratio to a 16 ms frame %.2f), resident memory +%ld KiB\n",
                 figures.megabytes, static_cast<long long>(figures.shownMs),
                 static_cast<long long>(figures.longestStall), static_cast<double>(figures.longestStall) / 16.0,
                 figures.residentGrowthKiB);
}

struct BurstFigures {
    int blocks = 0;
    double megabytes = 0;
    double seconds = 0;
    double cpuPercent = 0;  // of one core, while the text came
    qint64 longestStall = 0;
    double idleConsoleCpuPercent = 0;
    bool complete = false;
};

constexpr int BURST_LINES = 800;  // of 78 characters each: within what one console line may print

// The console on, the Logger open: the converter prints blocks of 800
// lines (80 of them are 5 MB) as fast as its line goes, each block asked
// for when the one before it has arrived; then the console stays idle for 10 s.
BurstFigures consoleBurst(ConfigGuiApp &window, int blocks)
{
    BurstFigures figures;
    figures.blocks = blocks;
    int lastBlock = -1;
    QObject watcher;
    QObject::connect(runlog::relay(), &runlog::Relay::messageWritten, &watcher, [&lastBlock](const QString &message) {
        if (message.startsWith(QLatin1String("burst-")))
            lastBlock = message.mid(6, message.indexOf(QLatin1Char('\\')) - 6).toInt() / 1000;
    });
    window.openLoggerWindow();
    window.pbInteractiveMode_clicked();
    if (!waitForStatus(window, QStringLiteral("Console Active"), 10000))
        return figures;
    runEventLoopFor(500);
    StallWatch stalls;
    QElapsedTimer elapsed;
    elapsed.start();
    const double cpuAtStart = cpuSeconds();
    int block = 0;
    for (; block < blocks; ++block) {
        window.teLuaCmd->setPlainText(QStringLiteral("for i=1,%1 do print(string.rep(\"x\",78)) end print(\"burst-\" .. (%2*1000+7))")
                                          .arg(BURST_LINES)
                                          .arg(block));
        window.pbSendLuaCmds_clicked();
        QElapsedTimer waited;
        waited.start();
        while (lastBlock < block && waited.elapsed() < 10000)
            runEventLoopFor(2);
        if (lastBlock < block)
            break;
    }
    figures.seconds = static_cast<double>(elapsed.elapsed()) / 1000.0;
    figures.cpuPercent = 100.0 * (cpuSeconds() - cpuAtStart) / figures.seconds;
    runEventLoopFor(200);
    figures.longestStall = stalls.longestMs();
    stalls.stop();
    figures.complete = block == blocks;
    figures.megabytes = static_cast<double>(block) * BURST_LINES * 80 / 1e6;
    const double cpuBefore = cpuSeconds();
    runEventLoopFor(10000);
    figures.idleConsoleCpuPercent = 100.0 * (cpuSeconds() - cpuBefore) / 10.0;
    window.pbInteractiveMode_clicked();
    loggerWindow()->close();
    return figures;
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
    // The Logger and console measures alone.
    const bool loggerOnly = argc == 4 && qstrcmp(argv[1], "--logger") == 0;
    if (loggerOnly) {
        --argc;
        ++argv;
    }
    if (argc != 3 && !startUpOnly) {
        std::fprintf(stderr, "usage: bench-window <converter-sim> <configuration.json>\n"
                             "       bench-window --logger <converter-sim> <configuration.json>\n"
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
    // A question likewise: its first answer (write, discard) is the one the benchmark wants.
    WindowServices::setChoiceHookForTests([](const WindowServices::Choice &) { return WindowServices::Reply{0, false}; });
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

    qint64 saveStall = 0;
    double idleCpu = 0;
    int idlePings = 0;
    long rssConnected = 0;
    long rssAfterHour = 0;
    bool stillConnected = true;
    if (!loggerOnly) {
        // Save To Device, the restart and the automatic reload that follows it.
        stalls.reset();
        const int loadsBefore = countLoads(logFile);
        window->pbSaveDevice_clicked();
        QElapsedTimer saving;
        saving.start();
        while (countLoads(logFile) == loadsBefore && saving.elapsed() < 30000)
            runEventLoopFor(100);
        runEventLoopFor(1000);
        saveStall = stalls.longestMs();
        stalls.stop();

        const double cpuBefore = cpuSeconds();
        const int pingsBefore = countPings(logFile);
        runEventLoopFor(60000);
        idleCpu = cpuSeconds() - cpuBefore;
        idlePings = countPings(logFile) - pingsBefore;
        rssConnected = residentKiB();

        // An hour of pings (1800 at one per 2 s) with every wait at a tenth.
        timing::setTimingScaleForTests(0.1);
        const int pingsBeforeHour = countPings(logFile);
        while (countPings(logFile) - pingsBeforeHour < 1800)
            runEventLoopFor(1000);
        timing::setTimingScaleForTests(1.0);
        rssAfterHour = residentKiB();
        stillConnected = window->lblStatus->text().contains(QStringLiteral("connected"));
    }
    stalls.stop();

    const LoggerFigures logger20 = openLoggerOn(*window, 20LL << 20);
    const LoggerFigures logger100 = openLoggerOn(*window, 100LL << 20);

    // The console against converters of its own, on paced lines: at
    // 230,400 baud for a burst (a pseudo-terminal drops what a flood puts
    // on it beyond its buffer, and a line that brings more than twice the
    // converter's rate counts as flooded), and at the converter's 115200 baud.
    std::vector<BurstFigures> bursts;
    std::vector<std::unique_ptr<QProcess>> burstSimulators;
    for (const auto &[baud, blocks] : {std::pair<int, int>{230400, 80}, {115200, 2}}) {
        window->pbConnect_clicked();  // off the converter before
        const QString burstLink = workDir.filePath(QStringLiteral("tty-%1").arg(baud));
        burstSimulators.push_back(std::make_unique<QProcess>());
        QProcess &burstSimulator = *burstSimulators.back();
        burstSimulator.start(*simulatorProgram, {QStringLiteral("--link"), burstLink, QStringLiteral("--config"),
                                                 *configuration, QStringLiteral("--baud"), QString::number(baud)});
        if (!burstSimulator.waitForReadyRead(5000))
            return failure(QStringLiteral("another converter-sim did not start"));
        window->cbSerial->setCurrentText(burstLink);
        window->pbConnect_clicked();
        if (!waitForStatus(*window, QStringLiteral("connected"), 10000))
            return failure(QStringLiteral("another simulator did not connect"));
        runEventLoopFor(baud == 115200 ? 8000 : 5000);  // the automatic load
        bursts.push_back(consoleBurst(*window, blocks));
    }

    window->close();
    window.reset();
    simulator.terminate();
    simulator.waitForFinished(3000);
    for (const std::unique_ptr<QProcess> &burstSimulator : burstSimulators) {
        burstSimulator->terminate();
        burstSimulator->waitForFinished(3000);
    }

    if (!loggerOnly) {
        std::fprintf(results, "resident memory: %ld KiB after start, %ld KiB connected, %ld KiB after 1800 more pings%s\n",
                     rssAfterStart, rssConnected, rssAfterHour, stillConnected ? "" : " (connection lost on the way)");
        std::fprintf(results,
                     "longest stall of the GUI thread's event loop: %lld ms during connect and automatic load, "
                     "%lld ms during save, restart and reload (target under 50 ms)\n",
                     loadStall, saveStall);
        std::fprintf(results, "connected and idle for 60 s: %d pings, %.2f s CPU = %.2f%% of one core\n", idlePings,
                     idleCpu, 100.0 * idleCpu / 60.0);
    }
    reportLogger(results, logger20);
    reportLogger(results, logger100);
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        const BurstFigures &burst = bursts[i];
        std::fprintf(results,
                     "console, %.1f MB (%d blocks of %d lines) on a line paced to %s baud with the Logger open: "
                     "%.1f s, %.1f%% of one core, longest GUI stall %lld ms (ratio to a 16 ms frame %.2f)%s; then the "
                     "idle console: %.2f%% of one core\n",
                     burst.megabytes, burst.blocks, BURST_LINES, i == 0 ? "230,400" : "115200", burst.seconds,
                     burst.cpuPercent, static_cast<long long>(burst.longestStall),
                     static_cast<double>(burst.longestStall) / 16.0, burst.complete ? "" : " - INCOMPLETE",
                     burst.idleConsoleCpuPercent);
    }
    return loggerOnly || reportStartUp(results, workDir.path(), &why) ? 0 : failure(why);
}
