#pragma once

#include "DeviceInfo.h"
#include "base/Result.h"
#include "base/UiText.h"
#include "base/ReportingWorker.h"

#include <QByteArray>
#include <QString>

class ConverterSession;

// Loads the converter's identity and configuration under the bus lock and
// hands them to the window. Never touches widgets.
//
// Results, exactly one per load, each followed by progress 100 before it and
// the interface enabled again after it:
// - setDeviceInfo: the identity bytes, once the identity has been read (not
//   for NB-IoT converters, nor when the load failed during the identity).
// - setLoadedDeviceInfo: the snapshot, when the load went through. Blocks it
//   could not read are empty; blocks that read as 0xFF are not configured.
// - loadFailed: instead of the snapshot, when the load cannot be trusted:
//   the line was lost ("UART disconnected!"), not one configuration read got
//   an answer, or the load was stopped. The status then already says
//   "Loading failed: " and the reason; the window keeps its controls as they
//   are and shows no not-configured message.
class LoadFromDeviceThread : public ReportingWorker {
    Q_OBJECT
public:
    explicit LoadFromDeviceThread(ConverterSession &session, QObject *parent = nullptr);
    ~LoadFromDeviceThread() override;

    // The statuses its two steps begin with: the identity, then the configuration.
    static UiText identityStatus();
    static UiText configurationStatus();

signals:
    void setDeviceInfo(const QByteArray &identity);
    void setLoadedDeviceInfo(const DeviceInfo &info);
    void loadFailed(const UiText &reason);

protected:
    void work() override;

private:
    // Between its sections the load asks whether it can go on: not once
    // the line is lost or a stop was asked for.
    Result<void> interruption() const;
    // The failure a load reports when an exchange was stopped or lost its line.
    static Failure interrupted(const Failure &why);
    Result<void> loadIdentity();
    Result<void> loadConfiguration(DeviceInfo &info);
    void handOver(const DeviceInfo &info, const Result<void> &loaded);

    ConverterSession &m_session;
};
