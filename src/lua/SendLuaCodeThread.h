#pragma once

#include "AfterUpload.h"
#include "LuaImage.h"
#include "base/Result.h"
#include "base/UiText.h"
#include "base/ReportingWorker.h"

#include <QList>
#include <QString>

class ConverterSession;

// Uploads the frames of a Lua image under the bus lock, then sets the
// converter's clock, switches the script on (Lua status [1, 0]) and, with
// AfterUpload::Restart, restarts the converter. A frame that is not acknowledged after
// every attempt means the converter no longer answers: the upload ends there
// with "Request not sent!" and sendingFailed, without the restart or
// sendingDone, so nothing chained to the upload follows. Once a frame has
// moved part of the new image into flash the stored script is incomplete, so
// Lua is then switched off (Lua status [0, 0]) where the line still works.
// Never touches widgets.
class SendLuaCodeThread : public ReportingWorker {
    Q_OBJECT
public:
    SendLuaCodeThread(ConverterSession &session, QList<LuaFrame> frames, AfterUpload after, QObject *parent = nullptr);
    ~SendLuaCodeThread() override;

    void progressCallback(int percent);
    void statusCallback(const UiText &text);

signals:
    // After a complete upload, just before the bus lock is let go.
    void sendingDone();
    // The upload ended early; the error box that says what the converter now holds.
    void sendingFailed(const Failure &failure);

protected:
    void work() override;

private:
    struct Sent {
        // Frames acknowledged before the first that was not (all of them
        // after a complete upload).
        int acknowledged = 0;
        // Why the first frame not acknowledged was not.
        Result<void> end;
    };
    // Stops early when asked to.
    Sent sendFrames();
    // Whether frames up to this one may have changed the stored image.
    bool flashTouchedBy(int frame) const;
    void endIncomplete(int failedFrame, const Failure &why);

    ConverterSession &m_session;
    const QList<LuaFrame> m_frames;
    const AfterUpload m_after;
    bool m_done = false;
};

// What the converter holds after an upload that ended at a frame.
enum class StoredScript {
    Previous,             // no frame reached its flash
    IncompleteSwitchedOff,
    IncompleteSwitchedOn, // Lua could not be switched off
};

// The error box after an upload that ended at the frame so described.
Failure luaUploadFailure(const QString &failedFrame, StoredScript stored);
