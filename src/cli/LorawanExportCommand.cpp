/*
 * Collects the LoRaWAN identities of one or more converters and writes them as CSV or as one
 * command a line. The ports are read one after another, each over a link of its own, and the
 * identities gather in memory. The text is made and written only after the last port succeeded,
 * which keeps the export all or nothing. Keys that were never set stop it unless --force is given,
 * while a repeated DEVEUI only warns.
 */
#include "CliOptions.h"
#include "Commands.h"
#include "ConverterLink.h"
#include "ProgressOutput.h"
#include "ExitCode.h"
#include "Report.h"
#include "StandardStreams.h"
#include "base/OperationProgress.h"
#include "base/RunLog.h"
#include "base/ToolSettings.h"
#include "config/ApplicationKey.h"
#include "config/DeviceReads.h"
#include "config/IdentityRecord.h"
#include "config/LoraPanel.h"
#include "files/AtomicWrite.h"

#include <QHash>
#include <QMutexLocker>

#include <unistd.h>

// The session keys read here go into the output file only: never into the
// run log, the journal or standard output.
namespace {

// The link lives only in this function, so each port's line is closed before the next one is
// opened.
std::optional<LoraIdentityTexts> readAbpIdentity(const QString &port, ProgressOutput &progress, QString *error)
{
    ConverterLink link(progress);
    if (!link.connect(port, error))
        return std::nullopt;
    // Must come before the read: neither kind of converter has an identity to decode.
    if (link.isBoot() || link.isNBIoT()) {
        *error = QStringLiteral("the converter holds no LoRaWAN identity (bootloader or NB-IoT)");
        return std::nullopt;
    }
    progress.enter(port + QStringLiteral(" read"));
    // Declared after link, so it is destroyed first: the bus lock is released before the line
    // closes.
    const QMutexLocker busLocker(link.busLock());
    const DeviceIds ids = decodeDeviceIds(
        devicereads::readIdentity(link.session(), [&progress](int percent) { progress.setProgress(percent); }).bytes);
    if (!ids.appsKey || ids.appsKey->size() != 32) {
        *error = QStringLiteral("the identity was not read completely");
        return std::nullopt;
    }
    return LoraIdentityTexts{*ids.devAddr, *ids.devEui, *ids.nwsKey, *ids.appsKey};
}

// Both forms give one line a converter, in the order of the list. Any format other than "csv"
// gives the commands.
QByteArray exportText(const QList<LoraIdentityTexts> &converters, const QString &format)
{
    QString text;
    if (format == QLatin1String("csv")) {
        text = QStringLiteral("DEVEUI,DEVADDR,NWSKEY,APPSKEY\n");
        // The order must follow the header row, DEVEUI first; LoraIdentityTexts is filled with
        // DEVADDR first.
        for (const LoraIdentityTexts &ids : converters)
            text += QStringList{ids.devEui, ids.devAddr, ids.nwsKey, ids.appsKey}.join(QLatin1Char(',')) + QLatin1Char('\n');
    } else {
        // The application key comes from the tool's settings, not from a converter, so one key
        // serves all the commands.
        const QString key = applicationKey(toolSettings());
        for (const LoraIdentityTexts &ids : converters)
            text += loraQueryAdd(ids, key).command + QLatin1Char('\n');
    }
    return text.toLatin1();
}

// True when each character is F in either case: "FFff" counts 2 + 2 = 4, its length. An empty key
// is not all FF, though 0 == 0 would hold without the first test.
bool allFF(const QString &key) { return !key.isEmpty() && key.count(QLatin1Char('F')) + key.count(QLatin1Char('f')) == key.size(); }

} // namespace

// All or nothing: a converter that cannot be read leaves no file.
int runLorawanExport(const CliRequest &request, ProgressOutput &progress)
{
    // The keys would stay on the screen and in its scrollback.
    if (isStandardStream(request.output) && ::isatty(STDOUT_FILENO) == 1)
        return report::failure(exitcode::USAGE, QStringLiteral("-o - does not print session keys on a terminal: "
                                                                "pipe the output, or give -o FILE"));
    // Each converter in turn: connecting, then its identity.
    QList<OperationProgress::Step> steps;
    // The step names must match those passed to enter(): the port itself while connecting, then
    // the port with " read" from readAbpIdentity.
    for (const QString &port : request.ports)
        steps << OperationProgress::Step{port, 1, {}} << OperationProgress::Step{port + QStringLiteral(" read"), 2, {}};
    progress.begin(steps);
    QList<LoraIdentityTexts> converters;
    QHash<QString, QString> portOfDevEui;
    for (const QString &port : request.ports) {
        progress.enter(port);
        QString error;
        const std::optional<LoraIdentityTexts> ids = readAbpIdentity(port, progress, &error);
        if (!ids)
            return report::failure(exitcode::FAILED, port + QStringLiteral(": ") + error + QStringLiteral("; nothing exported"));
        // Only the DEVEUI and the port are logged, never the keys.
        print("Export: read DEVEUI ", ids->devEui, " on ", port);
        // One unset key of the two is enough. With --force the converter is still exported, with a
        // warning.
        if (allFF(ids->nwsKey) || allFF(ids->appsKey)) {
            const QString problem = port + QStringLiteral(": the session keys are all FF (never set)");
            if (!request.force)
                return report::failure(exitcode::FAILED, problem + QStringLiteral("; nothing exported (--force exports them anyway)"));
            report::warning(problem);
        }
        // A repeated DEVEUI stays in the export. Since insert() replaces the port, each warning
        // names the latest earlier one: the same DEVEUI on A, B and C warns about A and B, then
        // about B and C.
        if (portOfDevEui.contains(ids->devEui))
            report::warning(QStringLiteral("DEVEUI %1 is on %2 and on %3: a network server takes only one of them")
                                .arg(ids->devEui, portOfDevEui.value(ids->devEui), port));
        portOfDevEui.insert(ids->devEui, port);
        converters.append(*ids);
    }
    const QByteArray text = exportText(converters, request.format);
    if (isStandardStream(request.output)) {
        if (const Result<void> written = standardstreams::writeToStandardOutput(text); !written)
            return report::failure(exitcode::FAILED, written.failure().text.source());
        // Logged instead of reported as a result, since standard output already carries the
        // export.
        print("Exported ", converters.size(), " converter(s) to standard output");
        return exitcode::OK;
    }
    // The file holds session keys, hence the private write; being atomic, it leaves no
    // half-written export under that name.
    if (const Result<void> written = writePrivateFileAtomically(request.output, text); !written)
        return report::failure(exitcode::FAILED, request.output + QStringLiteral(": ") + written.failure().text.source());
    report::result(QStringLiteral("Exported %1 converter(s) to %2").arg(converters.size()).arg(request.output));
    progress.finish(QStringLiteral("lorawan-export: %1 converter(s) to ").arg(converters.size()) + request.output +
                    QStringLiteral(", "));
    return exitcode::OK;
}
