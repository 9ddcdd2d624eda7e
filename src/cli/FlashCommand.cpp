/*
 * Writes a firmware file to a converter and waits until it runs again. The file is read before the
 * port is opened, so an unreadable one is refused without touching the converter. The converter's
 * compatibility value then decides whether the file may be sent. The sender runs as a worker while
 * the main thread serves events, and its signals fill the local variables that decide the outcome.
 * Success is reported only after the converter has answered once more.
 */
#include "CliJournal.h"
#include "config/OperationSteps.h"
#include "CliOptions.h"
#include "Commands.h"
#include "ConverterLink.h"
#include "EventWait.h"
#include "ExitCode.h"
#include "InputFiles.h"
#include "Interrupt.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "base/OperationProgress.h"
#include "base/RunLog.h"
#include "bootload/FirmwareFile.h"
#include "bootload/SendFirmwareThread.h"
#include "config/DeviceReads.h"

#include <QMutexLocker>

int runFlash(const CliRequest &request, ProgressOutput &progress)
{
    progress.begin(operationsteps::flashCommand());
    const Result<QByteArray> file = inputfiles::readFirmware(request.files.first());
    if (!file)
        return report::failure(exitcode::USAGE, file.failure().text.source());
    ConverterLink link(progress);
    QString error;
    if (!link.connect(request.port, &error))
        return report::failure(exitcode::FAILED, error);
    clijournal::identify(link);

    // A converter running only its bootloader cannot tell its compatibility value.
    bootload::ConverterCompat compat;
    compat.bootloaderOnly = link.isBoot();
    if (!compat.bootloaderOnly) {
        // Held for this one read: the lock is released at the end of the block, before the sender
        // starts.
        const QMutexLocker busLocker(link.busLock());
        compat.value = devicereads::readCompatibility(link.session());
    }
    const bootload::FirmwareCheck check = bootload::checkFirmwareFile(*file, compat);
    switch (check.verdict) {
    case bootload::FirmwareCheck::Verdict::NotLoaded:
        return report::failure(exitcode::USAGE, QStringLiteral("the firmware file is empty"));
    case bootload::FirmwareCheck::Verdict::Refused:
        return report::failure(exitcode::USAGE, report::reason(check.refusal));
    case bootload::FirmwareCheck::Verdict::AskToForce:
        // This converter's refusal, not bad usage: beside it, others may well take the file.
        print(check.logLine);
        // Without --force the check's question becomes the text of the failure, since nobody is
        // asked here. With it, the switch is left and check.firmware is sent as for a matching
        // file.
        if (!request.force)
            return report::failure(exitcode::FAILED, report::reason(check.question.text, check.question.informativeText) + QStringLiteral(" (--force flashes anyway)"));
        print("Flashing without a matching compatibility value (--force)");
        break;
    case bootload::FirmwareCheck::Verdict::Flash:
        break;
    }

    progress.enter(operationsteps::FLASH);
    SendFirmwareThread sender(link.session(), check.firmware);
    // Standard output is for the result; progress and status tell the rest.
    sender.setConsoleLines({});
    progress.watch(sender);
    bool flashed = false;
    // flashed turns true only through this signal, so a worker that ends without sending it counts
    // as failed.
    QObject::connect(&sender, &SendFirmwareThread::firmwareSent, &sender, [&flashed](bool done) { flashed = done; });
    QString converterState;
    // Holds its own leading ": " and stays empty unless the signal comes, so both failure texts
    // below can append it as it is.
    QObject::connect(&sender, &SendFirmwareThread::leftInBootloader, &sender, [&converterState] {
        converterState = QStringLiteral(": ") + SendFirmwareThread::leftInBootloaderText().source();
    });
    const bool uninterrupted = eventwait::runWorker(sender);
    progress.endLine();
    // Tested before flashed, so that a stop by signal is reported as such and not as a failed
    // update.
    if (!uninterrupted)
        return report::failure(exitcode::FAILED,
                               Interrupt::instance().stoppedBy() + QStringLiteral(" during the firmware update") + converterState);
    if (!flashed)
        return report::failure(exitcode::FAILED,
                               QStringLiteral("the firmware update failed (see the run log)") + converterState);
    progress.enter(operationsteps::ANSWER);
    // The same link serves again after the restart; link.mode() below is read after this wait, so
    // it names the mode found then.
    if (!link.waitForAnswer(&error))
        return report::failure(exitcode::FAILED, QStringLiteral("after the firmware update: ") + error);
    report::result(QStringLiteral("Firmware written; the converter answers as ") + link.mode());
    progress.finish(QStringLiteral("flash: %1 bytes in ").arg(countText(check.firmware.size())));
    return exitcode::OK;
}
