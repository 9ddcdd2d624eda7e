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

IdentityReadThread::~IdentityReadThread() { waitForEnd(); }

void IdentityReadThread::work()
{
    const ConverterSession::Scope scope(m_session);
    const BusLockHold hold(m_session.busLock(), [this] {
        emit setProgress(100);
        emit enableGUI(true);
    });
    if (!hold.held())
        return;
    emit enableGUI(false);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading device information")));
    emit setProgress(0);
    const QByteArray identity = devicereads::readIdentity([this](int percent) { emit setProgress(percent); });
    if (lineLost() || isStopRequested()) {
        print("Identity not read: ", lineLost() ? "the serial line was lost" : "stopped");
        return;
    }
    print("Identity read: ", identity.size(), " bytes");
    emit identityRead(identity);
}
