#pragma once

#include "base/UiText.h"
#include "base/WorkerThread.h"

#include <QByteArray>
#include <QMutex>

// Flashes a firmware under the bus lock: the converter's clock first (unless
// only its bootloader runs), then every page through the bootloader, then a
// restart when every command succeeded. Console lines go to standard output.
// Never touches widgets.
class SendFirmwareThread : public WorkerThread {
    Q_OBJECT
public:
    SendFirmwareThread(QMutex *busLock, QByteArray firmware, QObject *parent = nullptr);
    ~SendFirmwareThread() override;

signals:
    void setProgress(int percent);
    void setStatusLabel(const UiText &text);
    void enableGUI(bool enable);
    // Before the interface comes back: true when the firmware was written
    // and the converter restarted.
    void firmwareSent(bool flashed);

protected:
    void work() override;

private:
    void progressCallback(int percent);
    void statusCallback(const UiText &text);
    bool flash();

    QMutex *m_busLock;
    const QByteArray m_firmware;
};
