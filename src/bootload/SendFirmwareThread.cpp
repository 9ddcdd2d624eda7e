#include "SendFirmwareThread.h"

#include "Bootload.h"
#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "link/ConverterSession.h"
#include "link/FrameExchange.h"

#include <cstdio>

namespace {

void printConsoleLine(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fputs(line.constData(), stdout);
    // Standard output into a pipe or file is block-buffered, so without the flush the lines would
    // arrive late and in lumps.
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
    // The wait has to be in this destructor: work() uses m_firmware and m_consoleLines, which are
    // destroyed when this body ends, before the base class's destructor runs.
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

    const bootload::FlashCallbacks callbacks{[this](int percent) { progressCallback(percent); }, m_consoleLines};
    const bootload::FlashEnd end = bootload::sendFirmware(m_session, m_firmware, callbacks);
    if (!end.flashed && end.flashed.kind() == Failure::Kind::LineLost)
        print("Exception while sending a new firmware: ", end.flashed.failure().text.source());
    if (!end.flashed) {
        emit setStatusLabel(errorStatus());
        if (end.enteredBootloader) {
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
