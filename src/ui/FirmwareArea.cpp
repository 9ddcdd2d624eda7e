/*
 * Takes a firmware update from the button click to the end of the flash. pbUpdatefw_clicked() gets
 * a file name, loadFile() reads the file on one worker thread, updateFw() judges its bytes, and
 * startFlash() hands accepted firmware to a second worker. The workers report back through queued
 * connections, so the handlers connected here run in this object's thread. busy() combines two
 * flags with the state of the flash thread, and the window's other operations ask it before they
 * start.
 */
#include "FirmwareArea.h"

#include "DeviceConfigArea.h"
#include "WindowServices.h"
#include "base/RunLog.h"
#include "bootload/FirmwareFile.h"
#include "bootload/SendFirmwareThread.h"
#include "base/OperationProgress.h"
#include "config/OperationSteps.h"
#include "link/ConverterSession.h"
#include "lua/LoadFromFileThread.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

// A null pointer counts as not running. A finished worker stays in its pointer until it is
// replaced or reset, so the pointer alone would not tell.
template <typename Worker>
bool running(const std::unique_ptr<Worker> &worker)
{
    return worker && worker->isRunning();
}

} // namespace

FirmwareArea::FirmwareArea(WindowServices &services, const DeviceConfigArea &deviceConfig, QPushButton &stop)
    : m_services(services)
    , m_deviceConfig(deviceConfig)
    , m_stop(stop)
{
    // Queued signals carry their arguments as registered metatypes; without this a UiText could
    // not cross from a worker thread.
    qRegisterMetaType<UiText>("UiText");
    m_services.addOperationCheck(this, [this] { return busy(); });
    connect(&m_stop, &QPushButton::clicked, this, &FirmwareArea::stopFlash);
}

// Stopped between pages the converter keeps no valid firmware: it stays in
// its bootloader until flashed again, which the user confirms first.
void FirmwareArea::stopFlash()
{
    // The button is hidden by a queued handler, so a click can still arrive once the thread has
    // ended.
    if (!running(m_flashThread))
        return;
    const bool confirmed = m_services.askWhile(
        [this] { return running(m_flashThread); },
        QCoreApplication::translate("MainWindow", "Stop the firmware update?"),
        QCoreApplication::translate("MainWindow", "The converter stays in its bootloader without valid firmware until "
                                                  "it is flashed again."),
        QCoreApplication::translate("MainWindow", "Stop"), ICON_WARNING);
    // Asked again because the flash may have ended by itself while the question was open.
    if (confirmed && running(m_flashThread)) {
        print("Firmware update stopped by the user");
        m_flashThread->requestStop();
    }
}

FirmwareArea::~FirmwareArea() { finishForClose(); }

bool FirmwareArea::busy() const { return m_awaitingFile || m_checkingFile || running(m_flashThread); }

bool FirmwareArea::flashInProgress() const { return running(m_flashThread); }

void FirmwareArea::finishForClose()
{
    // The stop is requested before the worker is destroyed, so that closing does not wait for the
    // rest of the flash. A second call, as from the destructor after a window close, finds both
    // pointers null and does nothing.
    if (running(m_flashThread))
        m_flashThread->requestStop();
    m_flashThread.reset();
    m_fileThread.reset();
}

void FirmwareArea::pbUpdatefw_clicked()
{
    if (m_services.operationRunning()) {
        print("Firmware update not started: another operation is running");
        return;
    }
    const QString fileName =
        m_services.openFileName(QCoreApplication::translate("MainWindow", "Open firmware file"),
                                QCoreApplication::translate("MainWindow", "Firmware files (*.fw)"), FileKind::Firmware);
    // An empty name means that no file was chosen.
    if (!fileName.isEmpty())
        loadFile(fileName);
}

void FirmwareArea::loadFile(const QString &fileName)
{
    // Set before the loader starts, so busy() has no gap between the choice of the file and its
    // reading.
    m_awaitingFile = true;
    m_fileThread = std::make_unique<LoadFromFileThread>(m_services.session(), fileName,
                                                        LoadFromFileThread::Mode::Binary);
    LoadFromFileThread *loader = m_fileThread.get();
    // The interface comes back at the loader's end on every path, after its bytes if it read any.
    m_services.showReports(this, loader);
    // Only enableGUI(true) ends the wait; the false that a worker may send on its way changes
    // nothing here.
    connect(loader, &LoadFromFileThread::enableGUI, this, [this](bool enable) {
        if (enable)
            m_awaitingFile = false;
    }, Qt::QueuedConnection);
    connect(loader, &LoadFromFileThread::loadFromFileByteArray, this, &FirmwareArea::updateFw, Qt::QueuedConnection);
    loader->start();
}

void FirmwareArea::updateFw(const QByteArray &file)
{
    // While the force question runs events, the loader's enableGUI(true) may clear m_awaitingFile;
    // this flag then keeps busy() true. It falls back on every return, and on the way to a flash
    // only after startFlash() has started the thread.
    const QScopedValueRollback<bool> checking(m_checkingFile, true);
    const bootload::FirmwareCheck check =
        bootload::checkFirmwareFile(file, {m_deviceConfig.compat(), m_services.session().isBoot.load()});
    switch (check.verdict) {
    case bootload::FirmwareCheck::Verdict::NotLoaded:
        print(check.logLine);
        return;
    case bootload::FirmwareCheck::Verdict::Refused:
        m_services.displayMessage(check.refusal.text.translated(), check.refusal.detail.translated(), ICON_ERROR);
        return;
    case bootload::FirmwareCheck::Verdict::AskToForce:
        if (!confirmForceFlash(check))
            return;
        break;
    case bootload::FirmwareCheck::Verdict::Flash:
        break;
    }
    // Reached by the verdict Flash and by AskToForce once confirmed. What is flashed is the
    // firmware from the check, not the raw bytes of the file.
    startFlash(check.firmware);
}

bool FirmwareArea::confirmForceFlash(const bootload::FirmwareCheck &check)
{
    // Logged before the question, so the run log holds the finding whatever the answer.
    print(check.logLine);
    const bool confirmed = m_services.ask(check.question.text.translated(), check.question.informativeText.translated(),
                                          bootload::forceFlashButtonText(), ICON_ERROR,
                                          check.question.title.translated());
    if (!confirmed)
        print("Canceled!");
    return confirmed;
}

// The worker waits for the bus lock, which the file loader may still hold for a moment.
void FirmwareArea::startFlash(const QByteArray &firmware)
{
    m_services.abandonOperation();
    m_services.beginOperation(operationsteps::flashWithReload());
    m_flashThread = std::make_unique<SendFirmwareThread>(m_services.session(), firmware);
    SendFirmwareThread *flasher = m_flashThread.get();
    m_services.showReports(this, flasher);
    const int bytes = firmware.size();
    // Relies on firmwareSent coming before workEnded: awaitReload() must have been called by the
    // time workEnded asks awaitingReload(), or a successful update would be abandoned instead of
    // going on to the reload. The byte count fills %1 here, and %2 stays open.
    connect(flasher, &SendFirmwareThread::firmwareSent, this, [this, bytes](bool flashed) {
        if (flashed)
            m_services.awaitReload(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Firmware written: %1 bytes in %2"))
                                       .arg(countText(bytes, QLocale())));
    }, Qt::QueuedConnection);
    connect(flasher, &SendFirmwareThread::workEnded, this, [this] {
        m_stop.hide();
        if (!m_services.awaitingReload())
            m_services.abandonOperation();
    }, Qt::QueuedConnection);
    m_stop.show();
    connect(flasher, &SendFirmwareThread::leftInBootloader, this, [this] {
        m_services.displayMessage(QCoreApplication::translate("MainWindow", "The firmware update failed") + QStringLiteral("!"),
                                  SendFirmwareThread::leftInBootloaderText().translated(), ICON_ERROR);
    }, Qt::QueuedConnection);
    // Emitted after the worker exists but before it starts, so a follower can connect without
    // losing a signal.
    emit flashStarted(flasher);
    flasher->start(QThread::NormalPriority);
}
