#include "CheckAndSendLuaCode.h"

LuaSendOutcome checkAndSendLuaCode(ConverterSession &session, const LuaBuildInput &input,
                                   const std::function<void(SendLuaCodeThread &)> &watch,
                                   const CancelCheck &cancelled, AfterUpload after)
{
    LuaBuildInput upload = input;
    upload.dryRun = false;
    const LuaBuild build = buildLuaCode(upload, cancelled);
    if (!build.succeeded())
        return {build.refusal, build.cancelled, {}};

    SendLuaCodeThread sender(session, build.frames, after);
    std::optional<Failure> failure;
    QObject::connect(&sender, &SendLuaCodeThread::sendingFailed, &sender,
                     [&failure](const Failure &why) { failure = why; }, Qt::DirectConnection);
    if (watch)
        watch(sender);
    sender.start();
    sender.waitForEnd();
    return {failure, false, build.storedSource};
}
