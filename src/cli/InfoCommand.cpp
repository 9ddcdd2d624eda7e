/*
 * Shows what a connected converter is: its mode, firmware build, public identity and compatibility
 * value, as text lines or one compact JSON object. Connecting tells whether it is in its
 * bootloader or an NB-IoT one, and that decides which reads are made. Values that were not read
 * become empty texts, so both forms keep the same fields for each converter. The results are
 * printed before a missing compatibility value is judged.
 */
#include "CliOptions.h"
#include "Commands.h"
#include "config/OperationSteps.h"
#include "ConverterLink.h"
#include "ExitCode.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "base/RunLog.h"
#include "config/Compatibility.h"
#include "config/DeviceReads.h"
#include "config/IdentityRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

int runInfo(const CliRequest &request, ProgressOutput &progress)
{
    progress.begin(operationsteps::readCommand());
    ConverterLink link(progress);
    QString error;
    if (!link.connect(request.port, &error))
        return report::failure(exitcode::FAILED, error);
    const bool nbiot = link.isNBIoT();
    // Only the bootloader runs: it tells nothing but its mode.
    const bool boot = link.isBoot();
    // ids and compat start empty and stay so for a converter in its bootloader, as both reads are
    // skipped.
    DeviceIds ids;
    std::optional<quint32> compat;
    progress.enter(operationsteps::READ);
    if (!boot) {
        // One lock spans both reads, so no other user of the bus lock gets in between them; it is
        // released before the output.
        const QMutexLocker busLocker(link.busLock());
        // As the load does: an NB-IoT converter holds no LoRaWAN identity.
        if (!nbiot)
            ids = decodeDeviceIds(
                devicereads::readIdentity(link.session(), [&progress](int percent) { progress.setProgress(percent); })
                    .bytes);
        compat = devicereads::readCompatibility(link.session());
    }
    const QString build = link.session().fwBuild();
    // Only DEVADDR and DEVEUI: the session keys are never shown.
    const QString devAddr = ids.devAddr.value_or(QString());
    const QString devEui = ids.devEui.value_or(QString());
    const QStringList compatNames = compat ? decodeCompatVariable(*compat) : QStringList();
    // Hexadecimal without padding: 26 gives "0x1a". A value read as 0 gives "0x0", while an unread
    // one gives an empty text, so a caller can tell the two apart.
    const QString compatText = compat ? QStringLiteral("0x%1").arg(*compat, 0, 16) : QString();
    if (request.json) {
        const QJsonObject info{{QStringLiteral("mode"), link.mode()},
                               {QStringLiteral("nbiot"), nbiot},
                               {QStringLiteral("firmware_build"), build},
                               {QStringLiteral("DEVADDR"), devAddr},
                               {QStringLiteral("DEVEUI"), devEui},
                               {QStringLiteral("compatibility"), compatText},
                               {QStringLiteral("compatibility_names"), QJsonArray::fromStringList(compatNames)}};
        report::result(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    } else {
        report::result(QStringLiteral("mode: ") + link.mode());
        report::result(QStringLiteral("nbiot: ") + (nbiot ? QStringLiteral("yes") : QStringLiteral("no")));
        // The build text comes from the converter, so its control characters are escaped before
        // they reach the terminal. The JSON form needs no such call, as QJsonDocument escapes them
        // itself.
        report::result(QStringLiteral("firmware build: ") + escapeControls(build));
        report::result(QStringLiteral("DEVADDR: ") + devAddr);
        report::result(QStringLiteral("DEVEUI: ") + devEui);
        // Names follow only a value that is not zero; for 0 the line ends after "0x0".
        report::result(QStringLiteral("compatibility: ") + compatText
                       + (compat && *compat ? QStringLiteral(" ") + compatListText(*compat) : QString()));
    }
    // Comes after the output on purpose of order: the caller still gets what was read, with exit
    // status 1. In the bootloader a missing value is expected and is no failure.
    if (!compat && !boot)
        return report::failure(exitcode::FAILED, QStringLiteral("compatibility value not read"));
    progress.finish(QStringLiteral("info: ") + link.mode() + QStringLiteral(" converter, "));
    return exitcode::OK;
}
