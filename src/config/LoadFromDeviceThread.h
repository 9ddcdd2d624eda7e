#pragma once

#include "DeviceInfo.h"
#include "base/UiText.h"
#include "base/WorkerThread.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

// Loads the converter's identity and configuration under the bus lock and
// hands them to the window: the identity bytes through setDeviceInfo, then
// one snapshot through setLoadedDeviceInfo, which is sent on every path,
// followed by the interface enabled again. Never touches widgets.
class LoadFromDeviceThread : public WorkerThread {
    Q_OBJECT
public:
    explicit LoadFromDeviceThread(QMutex *busLock, QObject *parent = nullptr);
    ~LoadFromDeviceThread() override;

signals:
    void enableGUI(bool enable);
    void setStatusLabel(const UiText &text);
    void setProgress(int percent);
    void setDeviceInfo(const QByteArray &identity);
    void setLoadedDeviceInfo(const DeviceInfo &info);

protected:
    void work() override;

private:
    void loadIdentity();
    void loadConfiguration(DeviceInfo &info);

    QMutex *m_busLock;
};
