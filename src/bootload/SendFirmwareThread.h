#pragma once

#include "base/UiText.h"
#include "base/ReportingWorker.h"

#include <QByteArray>

#include <functional>

class ConverterSession;

// Flashes a firmware under the bus lock: the converter's clock first (unless
// only its bootloader runs), then every page through the bootloader, then a
// restart when every command succeeded. Console lines go to standard output
// unless the front end says otherwise. Never touches widgets.
class SendFirmwareThread : public ReportingWorker {
    Q_OBJECT
public:
    SendFirmwareThread(ConverterSession &session, QByteArray firmware, QObject *parent = nullptr);
    ~SendFirmwareThread() override;

    // Where the bootloader's console lines go (before start); empty: nowhere.
    void setConsoleLines(std::function<void(const QString &)> sink) { m_consoleLines = std::move(sink); }

    // What the user must know after a flash that failed once the converter
    // had been restarted into its bootloader.
    static UiText leftInBootloaderText();

signals:
    // Before the interface comes back: true when the firmware was written
    // and the converter restarted.
    void firmwareSent(bool flashed);
    // Before firmwareSent(false): the flash failed or was stopped after the
    // converter had entered its bootloader (leftInBootloaderText()).
    void leftInBootloader();

protected:
    void work() override;

private:
    void progressCallback(int percent);
    void statusCallback(const UiText &text);
    bool flash();

    ConverterSession &m_session;
    const QByteArray m_firmware;
    std::function<void(const QString &)> m_consoleLines;
};
