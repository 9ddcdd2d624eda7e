#pragma once

#include "LuaImage.h"
#include "LuaRefusal.h"
#include "base/UiText.h"
#include "base/WorkerThread.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// Uploads the frames of a Lua image under the bus lock, then sets the
// converter's clock, switches the script on (Lua status [1, 0]) and, unless
// doNotReset, restarts the converter. The script is switched on only when
// every frame was acknowledged: otherwise the run ends with
// "Request not sent!" and sendingFailed, without the Lua status, the
// restart or sendingDone, so nothing chained to the upload follows.
// Never touches widgets.
class SendLuaCodeThread : public WorkerThread {
    Q_OBJECT
public:
    SendLuaCodeThread(QMutex *busLock, QList<LuaFrame> frames, bool doNotReset, QObject *parent = nullptr);
    ~SendLuaCodeThread() override;

    void progressCallback(int percent);
    void statusCallback(const UiText &text);

signals:
    void enableGUI(bool enable);
    void setStatusLabel(const UiText &text);
    void setProgress(int percent);
    // After a complete upload, just before the bus lock is let go.
    void sendingDone();
    // The frames the converter did not acknowledge, as the dry run names them.
    void sendingFailed(const QStringList &failedFrames);

protected:
    void work() override;

private:
    // The descriptions of the frames not acknowledged; stops early when asked to.
    QStringList sendFrames();

    QMutex *m_busLock;
    const QList<LuaFrame> m_frames;
    const bool m_doNotReset;
    bool m_done = false;
};

// The error box after an upload that was not acknowledged in full.
LuaRefusal luaUploadFailure(const QStringList &failedFrames);
