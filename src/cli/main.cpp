/*
 * Creates the Qt application object, then returns runCli()'s result as the exit code.
 */
#include "cli/CliMain.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return runCli(QCoreApplication::arguments());
}
