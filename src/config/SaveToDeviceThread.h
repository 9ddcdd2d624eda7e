#pragma once

#include "PreparedConfig.h"
#include "link/WorkerThread.h"

#include <QMutex>
#include <QString>
#include <QStringList>

// Writes a prepared configuration block by block under the bus lock, then
// restarts the converter. Blocks the converter does not acknowledge do not
// stop the write; they are named at the end through
// finishedWithUnacknowledged. Never touches widgets.
class SaveToDeviceThread : public WorkerThread {
    Q_OBJECT
public:
    SaveToDeviceThread(QMutex *busLock, PreparedConfig configuration, QObject *parent = nullptr);
    ~SaveToDeviceThread() override;

    // Handed to restartBoard.
    void progressCallback(int percent) { emit setProgress(percent); }
    void statusCallback(const QString &text) { emit setStatusLabel(text); }

signals:
    void setProgress(int percent);
    void setStatusLabel(const QString &text);
    void enableGUI(bool enable);
    // After the restart, when any block went unacknowledged: their names, in sending order.
    void finishedWithUnacknowledged(const QStringList &blockNames);

protected:
    void work() override;

private:
    QMutex *m_busLock;
    const PreparedConfig configuration;
};
