/*
 * Runs the check and upload of a script inside eventwait::runBlocking(), then sorts the outcome
 * into interrupted, refused or stored. Ctrl-C gets in by two ways: a stop request to the sending
 * thread, and a check that the upload can ask for itself.
 */
#include "UploadLuaScript.h"

#include "config/OperationSteps.h"
#include "ConverterLink.h"
#include "EventWait.h"
#include "Interrupt.h"
#include "ProgressOutput.h"
#include "Report.h"
#include "config/LuaReadBack.h"
#include "lua/CheckAndSendLuaCode.h"

std::optional<QString> uploadLuaScript(ConverterLink &link, ProgressOutput &progress, const LuaBuildInput &input,
                                       AfterUpload after, QString *error)
{
    LuaSendOutcome outcome;
    const auto watch = [&progress](SendLuaCodeThread &sender) {
        progress.watch(sender);
        // Direct, so the stop request is made at once on the emitting thread and does not wait for
        // an event loop to deliver it.
        QObject::connect(&Interrupt::instance(), &Interrupt::interrupted, &sender, [&sender] { sender.requestStop(); },
                         Qt::DirectConnection);
    };
    const CancelCheck cancelled = [] { return Interrupt::instance().requested(); };
    const bool uninterrupted = eventwait::runBlocking(
        [&] {
            outcome = checkAndSendLuaCode(link.session(), input, watch, cancelled, after);
        },
        [] {});
    progress.endLine();
    // Tested before the refusal, so that a stopped upload names the interrupt as its reason.
    if (!uninterrupted || outcome.cancelled) {
        *error = Interrupt::instance().stoppedBy() + QStringLiteral(" during the Lua upload");
        return std::nullopt;
    }
    if (outcome.refusal) {
        *error = report::reason(*outcome.refusal);
        return std::nullopt;
    }
    // With NoRestart the caller causes the restart later and waits for the answer itself.
    if (after == AfterUpload::Restart) {
        progress.enter(operationsteps::ANSWER);
        if (!link.waitForAnswer(error))
            return std::nullopt;
    }
    return luaSourceText(outcome.storedSource);
}
