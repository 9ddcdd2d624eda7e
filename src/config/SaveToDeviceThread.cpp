#include "SaveToDeviceThread.h"

#include "BusLockHold.h"
#include "app/RunLog.h"
#include "link/FrameExchange.h"
#include "link/Session.h"

#include <QCoreApplication>

SaveToDeviceThread::SaveToDeviceThread(QMutex *busLock, PreparedConfig configuration, QObject *parent)
    : WorkerThread(parent)
    , m_busLock(busLock)
    , configuration(std::move(configuration))
{
    print("Creating SaveToDeviceThread");
}

SaveToDeviceThread::~SaveToDeviceThread()
{
    print("Deleting SaveToDeviceThread");
    waitForEnd();
}

void SaveToDeviceThread::work()
{
    const BusLockHold hold(m_busLock, [this] {
        emit setProgress(100);
        emit enableGUI(true);
    });
    emit setProgress(0);
    emit setStatusLabel(QCoreApplication::translate("MainWindow", "Saving"));
    emit enableGUI(false);
    emit setProgress(10);

    // A block that is not acknowledged does not stop the write: the others
    // still count, and the converter is restarted either way.
    QStringList unacknowledged;
    for (const BlockWrite &block :
         writeSequence(configuration, session().useOnlyLua.load(), session().isNBIoT.load())) {
        for (const QByteArray &payload : block.payloads) {
            if (!sendAcked(block.entry, payload) && !unacknowledged.contains(block.entry.name))
                unacknowledged << block.entry.name;
        }
        emit setProgress(block.progress);
    }
    restartBoard([this](const QString &text) { statusCallback(text); }, [this](int percent) { progressCallback(percent); });

    if (unacknowledged.isEmpty())
        return;
    print("Not acknowledged by the device: ", unacknowledged.join(QStringLiteral(", ")));
    emit setStatusLabel(QCoreApplication::translate("MainWindow", "Configuration not saved completely!"));
    emit finishedWithUnacknowledged(unacknowledged);
}
