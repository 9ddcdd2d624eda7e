/*
 * Writes a configuration file to the converter and verifies it by reading the configuration back.
 * Before anything is written, the file is checked and the converter's present configuration is
 * saved as a backup; then come the Lua script, the blocks with the restart, and the read-back. The
 * file is applied twice: over starting values as an early check, then over the loaded values to
 * get what is really written. `written` collects the document to expect and is compared with the
 * read-back field by field.
 */
#include "CliJournal.h"
#include "config/OperationSteps.h"
#include "CliOptions.h"
#include "Commands.h"
#include "ConfigCompare.h"
#include "ConfigInput.h"
#include "ConverterLink.h"
#include "EventWait.h"
#include "ExitCode.h"
#include "Interrupt.h"
#include "UploadLuaScript.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "config/RequestBus.h"
#include "base/OperationProgress.h"
#include "config/SaveToDeviceThread.h"
#include "files/ConfigDocument.h"
#include "files/FrameScript.h"
#include "link/ConverterMode.h"

#include <QDir>

namespace {

// The number of frames the blocks take on this converter.
int frameCount(ConverterSession &session, const PreparedConfig &prepared)
{
    // Builds the write sequence anew from the session's present state just to count it: blocks
    // with 3 and 1 payloads give 4.
    int frames = 0;
    for (const BlockWrite &block : writeSequence(prepared, session.busVariant.load(), session.useOnlyLua.load(),
                                                 session.isNBIoT.load()))
        frames += block.payloads.size();
    return frames;
}

// The blocks, then the restart. False with the reason.
bool saveBlocks(ConverterLink &link, ProgressOutput &progress, const PreparedConfig &prepared, QString *error)
{
    progress.enter(operationsteps::WRITE);
    SaveToDeviceThread saver(link.session(), prepared);
    progress.watch(saver);
    QString whatWasNot;
    // An empty *error after the run counts as success, so the caller has to pass it in empty.
    QObject::connect(&saver, &SaveToDeviceThread::saveFailed, &saver,
                     [error](const UiText &reason, const WriteOutcome &) { *error = reason.source(); });
    QObject::connect(&saver, &SaveToDeviceThread::notWritten, &saver,
                     [&whatWasNot](const WriteOutcome &left) { whatWasNot = notWrittenText(left); });
    const bool uninterrupted = eventwait::runWorker(saver);
    progress.endLine();
    // The interrupt replaces a reason the stopping worker may have given; what was left unwritten
    // is still added below.
    if (!uninterrupted)
        *error = Interrupt::instance().stoppedBy() + QStringLiteral(" during the write");
    // Anything left unwritten makes the save a failure, even without another reason. The full stop
    // goes so that both parts read as one line: "No answer." and "2 blocks left" give "No answer;
    // 2 blocks left".
    if (!whatWasNot.isEmpty()) {
        if (error->endsWith(QLatin1Char('.')))
            error->chop(1);
        *error += QStringLiteral("; ") + whatWasNot;
        return false;
    }
    if (!uninterrupted || !error->isEmpty())
        return false;
    // Reached only when the write ended without a complaint. The restart follows the blocks, and
    // the caller's read-back needs a converter that answers again.
    progress.enter(operationsteps::ANSWER);
    return link.waitForAnswer(error);
}

} // namespace

// Exit code USAGE stands for a file that cannot be used as it is, FAILED for trouble with the
// converter, the backup or the verification. The request must name at least one file; only the
// first is written.
int runWrite(const CliRequest &request, ProgressOutput &progress)
{
    progress.begin(operationsteps::writeCommand());
    const QString path = request.files.first();
    QString error;
    // A bad file is refused before the converter is touched.
    const Result<ConfigValues> fileValues =
        configinput::applyFile(path, configinput::startingValues(QString(), false));
    if (!fileValues)
        return report::failure(exitcode::USAGE, fileValues.failure().text.source());

    ConverterLink link(progress);
    if (!link.connect(request.port, &error))
        return report::failure(exitcode::FAILED, error);
    // The file does not say which bus it was made for; its requests do.
    const std::optional<ConverterMode> mode = converterModeOf(link.mode());
    // When the mode or the bus is not known, the check is skipped and the file is not refused for
    // it.
    if (mode && mode->busVariant) {
        if (const std::optional<RequestBusMismatch> mismatch = firstRequestOfOtherBus(fileValues->requests, *mode->busVariant)) {
            if (!request.force)
                return report::failure(exitcode::USAGE, mismatch->reason.source()
                                                            + QStringLiteral("; nothing written (--force writes it anyway)"));
            report::warning(mismatch->reason.source() + QStringLiteral("; written anyway (--force)"));
        }
    }
    progress.enter(operationsteps::READ);
    const std::optional<LoadedSnapshot> held = link.readConfiguration(&error);
    if (!held)
        return report::failure(exitcode::FAILED, QStringLiteral("loading failed: ") + error);
    // Without a backup the command ends here, while nothing has been written yet.
    const Result<QString> backup = writeConfigBackup(*held, QDir::current());
    if (!backup)
        return report::failure(exitcode::FAILED, backup.failure().text.source());
    report::result(QStringLiteral("Backup written to ") + backup.value());
    clijournal::noteBackup(backup.value());

    // As in the window: the file replaces what it holds of the values loaded from the converter.
    const bool nbiot = link.isNBIoT();
    // What the file leaves out keeps the converter's value: with A=1, B=2 loaded and only A=5 in
    // the file, A=5, B=2 is written.
    const Result<ConfigValues> values = configinput::applyFile(path, loadedConfigValues(*held));
    if (!values)
        return report::failure(exitcode::USAGE, values.failure().text.source());
    const Result<PreparedConfig> prepared = configinput::prepare(*values, nbiot);
    if (!prepared)
        return report::failure(exitcode::USAGE, prepared.failure().text.source());
    // Compared with the read-back as the converter holds it: the bytes, not the texts.
    const std::optional<nlohmann::json> document = buildConfigDocument(*values, nbiot);
    if (!document)
        return report::failure(exitcode::USAGE, QStringLiteral("the file's values give no configuration document"));
    // Not const, because the script's text is replaced below once the converter has stored it.
    nlohmann::json written = asHeldByConverter(*document, *prepared);
    // The journal gets the document as built from the values, not the form expected from the
    // read-back.
    clijournal::noteWritten(*document);

    // The script first, since the configuration switches it on; as in the
    // window, the converter restarts once, after the configuration.
    if (usesLua(*prepared)) {
        // NoRestart, since saveBlocks() brings the one restart and waits for the answer after it.
        progress.enter(operationsteps::LUA);
        const std::optional<QString> storedScript = uploadLuaScript(
            link, progress, {values->luaCode, nbiot, false, configinput::compilerSetup(request)}, AfterUpload::NoRestart,
            &error);
        if (!storedScript)
            return report::failure(exitcode::FAILED, error);
        // The stored script can differ from the file's text, as by the blanks in front of a
        // fragments file. Expecting the stored form keeps that from being told as a difference.
        written[cfgkey::LUA] = storedScript->toStdString();
    }
    if (!saveBlocks(link, progress, *prepared, &error))
        return report::failure(exitcode::FAILED, error);

    progress.enter(operationsteps::READ_BACK);
    const std::optional<LoadedSnapshot> readBack = link.readConfiguration(&error);
    if (!readBack)
        return report::failure(exitcode::FAILED, QStringLiteral("read-back failed: ") + error);
    const std::optional<nlohmann::json> readDocument = buildConfigDocument(loadedConfigValues(*readBack), nbiot);
    // A read-back that gives no document counts as one difference, so it takes the same way as a
    // differing field: noted, told and ended with FAILED.
    const QStringList differences = readDocument ? differingFields(written, *readDocument)
                                                 : QStringList{QStringLiteral("the read-back gives no configuration document")};
    // Called with an empty list too, and before the failure below can return.
    clijournal::noteDifferences(differences);
    for (const QString &difference : differences)
        report::result(QStringLiteral("differs: ") + difference);
    // The command stops here with the new values left on the converter; the backup is not written
    // back.
    if (!differences.isEmpty())
        return report::failure(exitcode::FAILED, QStringLiteral("the read-back differs in %1 field(s)").arg(differences.size()));
    report::result(QStringLiteral("Configuration written and verified"));
    progress.finish(QStringLiteral("write: %1 frames, verified, ").arg(countText(frameCount(link.session(), *prepared))));
    return exitcode::OK;
}
