#pragma once

#include "PreparedConfig.h"
#include "base/UiText.h"
#include "base/WorkerThread.h"

#include <QMutex>
#include <QString>
#include <QStringList>

// Writes a prepared configuration block by block under the bus lock, then
// restarts the converter. Blocks the converter does not acknowledge do not
// stop the write; they are named at the end through
// finishedWithUnacknowledged. Asked to stop, it ends before the next frame,
// without a restart, and the run log names what was not written. When the
// line is lost it ends at once the same way and reports "UART disconnected!"
// through saveFailed. Never touches widgets.
class SaveToDeviceThread : public WorkerThread {
    Q_OBJECT
public:
    SaveToDeviceThread(QMutex *busLock, PreparedConfig configuration, QObject *parent = nullptr);
    ~SaveToDeviceThread() override;

signals:
    void setProgress(int percent);
    void setStatusLabel(const UiText &text);
    void enableGUI(bool enable);
    // After the restart, when any block went unacknowledged: their names, in sending order.
    void finishedWithUnacknowledged(const QStringList &blockNames);
    // The write ended early, without a restart, for this reason.
    void saveFailed(const UiText &reason);

protected:
    void work() override;

private:
    void reportNotWritten(const QString &why, const QList<BlockWrite> &notWritten, const QStringList &unacknowledged);

    QMutex *m_busLock;
    const PreparedConfig m_configuration;
};
