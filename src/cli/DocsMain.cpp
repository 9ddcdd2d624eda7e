// movrant-cli-docs TEMPLATE PAGE COMPLETION: writes movrant-cli's manual
// page (TEMPLATE with its command and option sections filled in) and its
// bash completion, both made from the command table.
#include "cli/CliDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

bool writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return true;
    std::fprintf(stderr, "movrant-cli-docs: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: movrant-cli-docs TEMPLATE PAGE COMPLETION\n");
        return 2;
    }
    QFile pageTemplate(arguments.at(1));
    if (!pageTemplate.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "movrant-cli-docs: %s: %s\n", qPrintable(arguments.at(1)), qPrintable(pageTemplate.errorString()));
        return 1;
    }
    const QString page = clidocs::manualPage(QString::fromUtf8(pageTemplate.readAll()));
    return writeText(arguments.at(2), page) && writeText(arguments.at(3), clidocs::bashCompletion()) ? 0 : 1;
}
