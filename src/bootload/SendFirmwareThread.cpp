#include "SendFirmwareThread.h"

#include "Bootload.h"
#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "link/ConverterSession.h"
#include "link/FrameExchange.h"
#include "link/SerialLine.h"

#include <cstdio>

namespace {

void printConsoleLine(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
}

UiText errorStatus()
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Error")) + QStringLiteral("!");
}

} // namespace

SendFirmwareThread::SendFirmwareThread(ConverterSession &session, QByteArray firmware, QObject *parent)
    : ReportingWorker(parent)
    , m_session(session)
    , m_firmware(std::move(firmware))
    , m_consoleLines(printConsoleLine)
{
    print("Creating SendFirmwareThread");
}

SendFirmwareThread::~SendFirmwareThread()
{
    print("Deleting SendFirmwareThread");
    waitForEnd();
}

UiText SendFirmwareThread::leftInBootloaderText()
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The converter is now in its bootloader without valid "
                                                      "firmware and must be flashed again; it will be found "
                                                      "in BOOT mode."));
}

void SendFirmwareThread::progressCallback(int percent) { emit setProgress(percent); }

void SendFirmwareThread::statusCallback(const UiText &text) { emit setStatusLabel(text); }

void SendFirmwareThread::work()
{
    const runlog::BranchScope logScope(m_session.runLog());
    const BusLockHold hold(m_session.busLock(), [this] {
        emit setProgress(100);
        emit enableGUI(true);
    });
    if (!hold.held())
        return;
    emit setProgress(0);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Saving")));
    emit enableGUI(false);
    emit setProgress(1);
    emit firmwareSent(flash());
}

bool SendFirmwareThread::flash()
{
    if (!m_session.isBoot.load())
        sendCurrentTimeAndDate(m_session);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Sending new firmware...")));

    QString lineFailure;
    int result = -1;
    bool enteredBootloader = false;
    const std::shared_ptr<SerialLine> line = m_session.serialLine();
    if (line) {
        const bootload::FlashCallbacks callbacks{[this](int percent) { progressCallback(percent); }, m_consoleLines};
        result = bootload::sendFirmware(m_firmware, *line, callbacks, &lineFailure, &enteredBootloader);
    } else {
        lineFailure = QStringLiteral("no serial line has been opened");
    }
    if (!lineFailure.isEmpty())
        print("Exception while sending a new firmware: ", lineFailure);
    if (result != 0) {
        emit setStatusLabel(errorStatus());
        if (enteredBootloader) {
            print(leftInBootloaderText().source());
            emit leftInBootloader();
        }
        return false;
    }
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Done")) + QStringLiteral("!"));
    const RestartEnd restart = restartBoard(m_session, [this](const UiText &text) { statusCallback(text); },
                                            [this](int percent) { progressCallback(percent); });
    if (restart.reloadDue)
        m_session.firstRun = true;
    return true;
}
