#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class DeviceConfigArea;
class QPushButton;
class LoadFromFileThread;
class SendFirmwareThread;
class WindowServices;
namespace bootload {
struct FirmwareCheck;
}

// The firmware update of the device information tab: a firmware file is read
// once, checked against the converter's hardware options and flashed through
// the bootloader, into a running converter or one found in its bootloader.
// The file is never written. From the click until the flash has ended no
// other operation of the window starts, and a click while another one runs
// starts nothing.
class FirmwareArea : public QObject {
    Q_OBJECT
public:
    // stop: the button that stops a running flash, shown while one runs.
    FirmwareArea(WindowServices &services, const DeviceConfigArea &deviceConfig, QPushButton &stop);
    ~FirmwareArea() override;

    void pbUpdatefw_clicked();
    // The bytes of the chosen file: flash them, ask first, or refuse.
    void updateFw(const QByteArray &file);

    bool flashInProgress() const;
    // Stops a running flash and waits for its end, about one command (window close).
    void finishForClose();

signals:
    // Just before a flash starts, for the journal to follow it.
    void flashStarted(SendFirmwareThread *flasher);

private:
    bool busy() const;
    void loadFile(const QString &fileName);
    bool confirmForceFlash(const bootload::FirmwareCheck &check);
    void startFlash(const QByteArray &firmware);
    void stopFlash();

    WindowServices &m_services;
    const DeviceConfigArea &m_deviceConfig;
    QPushButton &m_stop;
    std::unique_ptr<LoadFromFileThread> m_fileThread;
    std::unique_ptr<SendFirmwareThread> m_flashThread;
    // Set from the click until the file loader has given the interface back,
    // and while its bytes are checked (the question box runs events meanwhile).
    bool m_awaitingFile = false;
    bool m_checkingFile = false;
};
