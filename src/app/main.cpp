/*
 * Runs the start-up steps, then builds the window, attaches the check and first-frame report when
 * requested, and enters the event loop. A failed step returns before the window is shown. The
 * check's exit code, if there is one, replaces the loop's.
 */
#include "app/ConnectLoadClose.h"
#include "app/FirstFrameReport.h"
#include "app/GlIntegration.h"
#include "app/StartUp.h"
#include "base/Clock.h"
#include "ui/ConfigGuiApp.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // The command line is read before QApplication takes Qt's own options out of it.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartUpResult start = startUp(arguments, wallclock::now());
    if (!start.proceed)
        return start.exitCode;

    // Held from before QApplication is made until the window has been shown.
    auto glLeftOut = std::make_unique<GlIntegrationLeftOut>();
    QApplication app(argc, argv);
    ConfigGuiApp window;
    if (!window.startUpError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(window.startUpError()));
        return 1;
    }
    // Declared after the window, so both helpers are destroyed before it.
    std::unique_ptr<ConnectLoadClose> check;
    if (ConnectLoadClose::requested())
        check = std::make_unique<ConnectLoadClose>(window);
    std::unique_ptr<FirstFrameReport> firstFrame;
    if (FirstFrameReport::requested())
        firstFrame = std::make_unique<FirstFrameReport>(window);
    window.show();
    glLeftOut.reset();
    const int exitCode = app.exec();
    return check ? check->exitCode() : exitCode;
}
