#include "DeviceConfigArea.h"

#include "ConnectionArea.h"
#include "ControlValues.h"
#include "RequestTablesArea.h"
#include "WindowServices.h"
#include "WriteOutcomeText.h"
#include "base/Clock.h"
#include "base/RunLog.h"
#include "config/IdentityRecord.h"
#include "config/LoadFromDeviceThread.h"
#include "config/LoadedValues.h"
#include "config/LuaStatusRecord.h"
#include "config/LuaStatusWriteThread.h"
#include "config/PrepareConfig.h"
#include "config/SaveToDeviceThread.h"
#include "link/ConverterSession.h"
#include "link/SerialLine.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>

namespace {

bool running(const std::unique_ptr<LoadFromDeviceThread> &t) { return t && t->isRunning(); }
bool running(const std::unique_ptr<SaveToDeviceThread> &t) { return t && t->isRunning(); }

} // namespace

DeviceConfigArea::DeviceConfigArea(Ui_MainWindow &ui, WindowServices &services, const ConnectionArea &connection,
                                   RequestTablesArea &tables)
    : m_ui(ui)
    , m_services(services)
    , m_connection(connection)
    , m_tables(tables)
{
    m_services.addOperationCheck(this, [this] { return busy(); });
}

DeviceConfigArea::~DeviceConfigArea() { finishForClose(); }

// Workers end within about one exchange once asked to stop.
void DeviceConfigArea::finishForClose()
{
    stopRunning();
    m_loadThread.reset();
    m_saveThread.reset();
    m_luaStatusThread.reset();
}

bool DeviceConfigArea::busy() const { return running(m_loadThread) || running(m_saveThread); }

bool DeviceConfigArea::writeInProgress() const { return running(m_saveThread); }

// A load may have ended a moment ago on the closing line, its failure still
// on the way here: that one was asked for too.
void DeviceConfigArea::stopRunning()
{
    m_loadStopRequested = true;
    if (running(m_loadThread))
        m_loadThread->requestStop();
    if (running(m_saveThread))
        m_saveThread->requestStop();
}

void DeviceConfigArea::pbLoadDevice_clicked()
{
    if (m_services.operationRunning()) {
        print("Load not started: another operation is running");
        return;
    }
    m_loadStopRequested = false;
    m_loadThread = std::make_unique<LoadFromDeviceThread>(m_services.session());
    LoadFromDeviceThread *reader = m_loadThread.get();
    connect(reader, &LoadFromDeviceThread::setLoadedDeviceInfo, this, &DeviceConfigArea::setLoadedDeviceInfo,
            Qt::QueuedConnection);
    // Disconnect stays at hand during a load: it ends the load at its next exchange.
    m_services.showReports(this, reader, WindowServices::LineSwitchable);
    connect(reader, &LoadFromDeviceThread::setDeviceInfo, this, &DeviceConfigArea::setDeviceIds,
            Qt::QueuedConnection);
    connect(reader, &LoadFromDeviceThread::loadFailed, this, &DeviceConfigArea::reportLoadFailure,
            Qt::QueuedConnection);
    emit loadStarted(reader);
    reader->start();
}

// Fields of which not a single byte arrived keep what they show.
void DeviceConfigArea::setDeviceIds(const QByteArray &identity)
{
    const DeviceIds ids = decodeDeviceIds(identity);
    if (ids.devAddr) {
        m_ui.leDevAddr->setText(*ids.devAddr);
        m_ui.leSetDevAddr->setText(*ids.devAddr);
    }
    m_loadedIdentity = identity;
    if (ids.devEui)
        m_ui.leDevEui->setText(*ids.devEui);
    if (ids.nwsKey)
        m_ui.leNwsKey->setText(*ids.nwsKey);
    if (ids.appsKey)
        m_ui.leAppsKey->setText(*ids.appsKey);
}

void DeviceConfigArea::setLoadedDeviceInfo(const DeviceInfo &info)
{
    m_compat = info.compat;
    m_loaded = LoadedSnapshot{info, m_loadedIdentity, m_connection.connectedTo(), m_services.session().isNBIoT.load()};
    print("Loaded device info: ", renderDeviceInfo(info));
    reportMissingConfiguration(info);
    if (luaErrorFlag(info.luaStatus))
        clearLuaError(info.luaStatus);
    showLoadedValues(info);
}

void DeviceConfigArea::reportMissingConfiguration(const DeviceInfo &info)
{
    const QStringList missing = missingConfiguration(info, m_services.session().useOnlyLua.load(), m_services.session().isNBIoT.load());
    if (missing.isEmpty())
        return;
    m_services.displayMessage(QCoreApplication::translate("MainWindow", "Device is not yet configured."),
                              QCoreApplication::translate("MainWindow", "Missing configuration of")
                                  + QStringLiteral(": ") + bracketedList(missing));
    print("Missing configuration: ", bracketedList(missing));
}

// The converter put its previous script back: say so, and clear its error
// flag while keeping its use flag. The write waits for the bus on a worker.
void DeviceConfigArea::clearLuaError(const QByteArray &luaStatus)
{
    m_services.displayMessage(
        QCoreApplication::translate("MainWindow", "Lua script had an error and has been replaced with previous one."),
        QString(), ICON_ERROR);
    const std::shared_ptr<SerialLine> line = m_services.session().serialLine();
    if (!line || !line->isOpen()) {
        print("Lua status not written back: the serial line is closed");
        return;
    }
    m_luaStatusThread = std::make_unique<LuaStatusWriteThread>(m_services.session(),
                                                               encodeLuaStatus(luaUseFlag(luaStatus)));
    m_luaStatusThread->start();
}

// The tables hold what this load found, also when it found nothing; other
// controls of a block that was missing keep their values.
void DeviceConfigArea::showLoadedValues(const DeviceInfo &info)
{
    const LoadedValues loaded = loadedValues(info, controlvalues::configValues(m_ui, m_connection.connectedTo()));
    m_ui.cbUseLua->setCurrentIndex(loaded.useLuaIndex);
    if (loaded.luaCode)
        m_ui.teLuaCode->setPlainText(*loaded.luaCode);
    if (loaded.connection)
        controlvalues::showConnection(m_ui, *loaded.connection);
    m_ui.twRequests->setRowCount(0);
    for (const QString &request : loaded.requests) {
        const int row = m_ui.twRequests->rowCount();
        m_ui.twRequests->insertRow(row);
        m_ui.twRequests->setItem(row, 0, new QTableWidgetItem(request));
    }
    m_ui.twResponses->setRowCount(0);
    for (const LoadedResponse &response : loaded.responses) {
        const int row = m_ui.twResponses->rowCount();
        m_tables.addResponseRow(row, response.requestNumber);
        m_ui.twResponses->setItem(row, 1, new QTableWidgetItem(QString::number(response.offset)));
        m_ui.twResponses->setItem(row, 2, new QTableWidgetItem(QString::number(response.length)));
    }
    if (loaded.timing)
        controlvalues::showTiming(m_ui, *loaded.timing);
    if (loaded.lora)
        controlvalues::showLora(m_ui, *loaded.lora);
    if (loaded.nbiot)
        controlvalues::showNbiot(m_ui, *loaded.nbiot);
}

// Input the converter would refuse sends nothing, not even the script ahead
// of it; the backup is written before the first frame of either. With Lua in
// use the script goes first and the configuration write follows a complete
// upload only, restarting the converter once, at its end.
void DeviceConfigArea::pbSaveDevice_clicked()
{
    if (m_services.operationRunning()) {
        print("Write not started: another operation is running");
        return;
    }
    const std::optional<PreparedConfig> prepared = prepareDataForSaving();
    if (!prepared || !backUpLoadedConfiguration())
        return;
    if (m_ui.cbUseLua->currentIndex() == USE_LUA_YES)
        emit luaUploadRequested();
    else
        startWriter(*prepared);
}

// After the script's upload, which belongs to the same save: only a writer
// of this area's own would be in the way. Prepared again for the time frame.
void DeviceConfigArea::saveDataToDevice()
{
    if (busy()) {
        print("Write not started: another operation is running");
        return;
    }
    if (const std::optional<PreparedConfig> prepared = prepareDataForSaving())
        startWriter(*prepared);
}

void DeviceConfigArea::startWriter(const PreparedConfig &prepared)
{
    m_saveThread = std::make_unique<SaveToDeviceThread>(m_services.session(), prepared);
    SaveToDeviceThread *writer = m_saveThread.get();
    m_services.showReports(this, writer);
    // One box says it all, the lost line included: the disconnect that
    // follows shows none of its own.
    connect(writer, &SaveToDeviceThread::saveFailed, this,
            [this, backupPath = m_backupPath](const UiText &, const WriteOutcome &outcome) {
        if (outcome.lineLost)
            m_services.noteLineLossShown();
        const WriteOutcomeText shown = writeOutcomeText(outcome, backupPath);
        m_services.displayMessage(shown.text, shown.informativeText, ICON_ERROR);
    }, Qt::QueuedConnection);
    emit writeStarted(writer, m_backupPath);
    writer->start(QThread::NormalPriority);
}

void DeviceConfigArea::forgetLoadedSnapshot()
{
    m_loaded.reset();
    m_loadedIdentity.clear();
    m_compat.reset();
}

// A backup that cannot be written leaves the user to decide: the converter's
// configuration would be replaced with no way back. False when declined.
bool DeviceConfigArea::backUpLoadedConfiguration()
{
    m_backupPath.clear();
    if (!m_loaded) {
        print("No backup: nothing was loaded from the converter since connecting");
        return true;
    }
    const BackupResult backup = writeConfigBackup(*m_loaded, QDir::current());
    m_backupPath = backup.path;
    if (!backup.failure)
        return true;
    m_services.setStatusLabel(*backup.failure);
    return m_services.ask(
        QCoreApplication::translate("MainWindow", "The backup could not be written."),
        backup.failure->translated() + QLatin1Char('\n')
            + QCoreApplication::translate("MainWindow", "Without it, what the converter holds now cannot be put "
                                                        "back. Write to the converter all the same?"),
        QCoreApplication::translate("MainWindow", "Write without backup"), ICON_WARNING);
}

// Nothing has been sent when this gives nothing.
std::optional<PreparedConfig> DeviceConfigArea::prepareDataForSaving()
{
    const Preparation preparation = ::prepareDataForSaving(
        controlvalues::configValues(m_ui, m_connection.connectedTo()), m_services.session().isNBIoT.load(), wallclock::now());
    if (preparation.config)
        return preparation.config;
    m_services.displayMessage(preparation.refusal.text.translated(), preparation.refusal.informativeText.translated(),
                              ICON_ERROR);
    return std::nullopt;
}

// The controls keep what they showed: a failed load says nothing about the
// converter. A load ended because the window asked it to (Disconnect, close)
// has not failed; the run log has its end.
void DeviceConfigArea::reportLoadFailure(const UiText &reason)
{
    if (m_loadStopRequested)
        return;
    m_services.displayMessage(QCoreApplication::translate("MainWindow", "Loading failed:") + QLatin1Char(' ')
                                  + reason.translated(),
                              QString(), ICON_ERROR);
}
