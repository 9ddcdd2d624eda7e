// Times the upload of a 4 KiB Lua script to the simulated converter on a
// line paced to 115200 baud 8N1, restart included, beside its floor: the
// protocol's waits for exactly the frames the converter received, each at
// least the wire time of the frame and its acknowledgement, plus the
// restart's ramp. Also times the syntax check of that script, which the editor runs
// at every pause in typing, and the stand-in compile for reference.
#include "BenchSupport.h"
#include "StandInCompiler.h"
#include "lua/LuaBuilder.h"
#include "lua/LuaSyntaxCheck.h"
#include "lua/SendLuaCodeThread.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr int ROUNDS = 3;
constexpr int SYNTAX_CHECKS = 200;
constexpr int SCRIPT_BYTES = 4096;
// The simulated converter's silence after a reset, with some margin.
constexpr unsigned long RESTART_SILENCE_MS = 400;

QString benchScript()
{
    QString script = QStringLiteral("function onStartup()\n  api.setVerbosity(1)\nend\n\n"
                                    "function onWake()\n  local readings = {}\n");
    for (int n = 0; script.size() < SCRIPT_BYTES - 60; ++n)
        script += QStringLiteral("  readings[%1] = api.mbusTransaction(\"105B%2\", %3) -- meter %1\n")
                      .arg(n)
                      .arg(n % 250, 2, 16, QLatin1Char('0'))
                      .arg(n * 7 % 1000);
    return script + QStringLiteral("  api.loraSend(1, readings)\nend\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FILE *results = bench::figuresOnlyOnStdout();

    bench::SimulatedConverter rig(bench::LINE_BAUD);
    if (!rig.startOrReport("bench-lua"))
        return 1;
    const QString script = benchScript();
    const StandInCompiler compiler(LUAC_STAND_IN);
    LuaBuild build;
    const double compileMs =
        bench::elapsedMs([&] { build = buildLuaCode({script, false, false, compiler.setup()}); });
    if (!build.succeeded()) {
        std::fprintf(stderr, "bench-lua: the script was not built: %s\n", qPrintable(build.refusal->detail.source()));
        return 1;
    }

    std::vector<double> uploads;
    bench::Floor floor;
    bool complete = true;
    for (int round = 0; round < ROUNDS; ++round) {
        rig.converter.clearReceivedFrames();
        SendLuaCodeThread sender(rig.session, build.frames, AfterUpload::Restart);
        QObject::connect(&sender, &SendLuaCodeThread::sendingFailed, [&] { complete = false; });
        uploads.push_back(bench::elapsedMs([&] {
            sender.start();
            sender.waitForEnd();
        }));
        floor = bench::pacedFloorOf(rig.converter.receivedFrames(), true);
        QThread::msleep(RESTART_SILENCE_MS);
        rig.discardPending();
    }

    std::vector<double> checks;
    for (int n = 0; n < SYNTAX_CHECKS; ++n)
        checks.push_back(bench::elapsedMs([&] { complete = complete && !checkLuaSyntax(script); }));

    const QByteArray title = QStringLiteral("Lua upload (%1-byte script, %2 scratchpads, restart), line paced to 115200 baud")
                                 .arg(script.size())
                                 .arg(build.frames.size() / FRAMES_PER_SCRATCHPAD)
                                 .toUtf8();
    bench::report(results, title.constData(), uploads, floor);
    std::fprintf(results, "syntax check of the %d-byte script: median of %d %.3f ms (target under 5 ms)\n",
                 static_cast<int>(script.size()), SYNTAX_CHECKS, bench::median(checks));
    std::fprintf(results, "check and compile with the stand-in compiler: %.0f ms\n", compileMs);
    if (!complete)
        std::fprintf(results, "the upload was not acknowledged in full or the script did not parse\n");
    std::fflush(results);
    return complete ? 0 : 1;
}
