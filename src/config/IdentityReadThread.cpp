/*
 * Reads only the identity, on a worker that holds the bus lock, and reports through signals. The
 * hold's ending restores the interface on the way out of work(), whether or not an identity was
 * emitted.
 */
#include "IdentityReadThread.h"

#include "DeviceReads.h"
#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "link/ConverterSession.h"
#include "link/FrameExchange.h"

IdentityReadThread::IdentityReadThread(ConverterSession &session, QObject *parent)
    : ReportingWorker(parent)
    , m_session(session)
{
}

// Waits here because work() uses m_session, which is gone once this destructor has finished.
IdentityReadThread::~IdentityReadThread() { waitForEnd(); }

void IdentityReadThread::work()
{
    const runlog::BranchScope logScope(m_session.runLog());
    const BusLockHold hold(m_session.busLock(), [this] {
        emit setProgress(100);
        emit enableGUI(true);
    });
    if (!hold.held())
        return;
    emit enableGUI(false);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading device information")));
    emit setProgress(0);
    const devicereads::IdentityRead identity =
        devicereads::readIdentity(m_session, [this](int percent) { emit setProgress(percent); });
    // Pieces that went unanswered leave the identity short; a stop or a lost line leaves none.
    if (!identity.end && identity.end.kind() != Failure::Kind::NoAnswer) {
        print("Identity not read: ",
              identity.end.kind() == Failure::Kind::LineLost ? "the serial line was lost" : "stopped");
        return;
    }
    print("Identity read: ", identity.bytes.size(), " bytes");
    // Emitted while the hold still exists, so it comes before the progress of 100 and the enabled
    // interface.
    emit identityRead(identity.bytes);
}
