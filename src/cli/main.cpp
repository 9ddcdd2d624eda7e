#include "cli/CliMain.h"
#include "link/Session.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int exitCode = runCli(QCoreApplication::arguments());
    // Let the line go while Qt still runs its threads, not at static destruction.
    session().setSerialLine(nullptr);
    return exitCode;
}
