// movrant-cli with its converters in memory, for the tests: the file named
// by MOVRANT_CLI_TEST_CONVERTERS gives a simulated converter for each port
// name, which --port NAME then opens on an in-memory line, so that every
// answer is in the line's buffer when the tool starts waiting for it. When
// the command ends, what each converter holds and received is written back
// into that file. Everything else is the command line as it is shipped.
#include "MemoryConverterFile.h"
#include "MemoryLinePort.h"
#include "base/Modules.h"
#include "cli/CliMain.h"
#include "link/ConverterConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>

#include <cstdio>

namespace {

// Exit code for a file the tests got wrong: none of the command line's own.
constexpr int BAD_CONVERTERS_FILE = 125;

int fail(const QString &text)
{
    std::fprintf(stderr, "movrant-cli-in-memory: %s\n", qPrintable(text));
    return BAD_CONVERTERS_FILE;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR));
    const QString path = qEnvironmentVariable(memoryconverterfile::ENVIRONMENT_VARIABLE);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value("converters").toArray();
    file.close();

    QMap<QString, std::shared_ptr<sim::ConverterSim>> converters;
    for (const QJsonValue &entry : entries) {
        QString error;
        const std::shared_ptr<sim::ConverterSim> converter =
            memoryconverterfile::startConverter(entry.toObject(), &error);
        if (!converter)
            return fail(entry.toObject().value("port").toString() + QStringLiteral(": ") + error);
        converters.insert(entry.toObject().value("port").toString(), converter);
    }
    ConverterConnection::setPortMakerHookForTests([&converters](const QString &portName) {
        const std::shared_ptr<sim::ConverterSim> converter = converters.value(portName);
        return converter ? MemoryLinePort::maker(converter) : SerialLine::PortMaker();
    });

    const int exitCode = runCli(QCoreApplication::arguments());

    ConverterConnection::setPortMakerHookForTests({});
    for (QJsonValueRef entry : entries) {
        QJsonObject object = entry.toObject();
        object["after"] = memoryconverterfile::after(*converters.value(object.value("port").toString()));
        entry = object;
    }
    QSaveFile results(path);
    if (!results.open(QIODevice::WriteOnly)
        || results.write(QJsonDocument(QJsonObject{{"converters", entries}}).toJson()) < 0 || !results.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(path, results.errorString()));
    return exitCode;
}
