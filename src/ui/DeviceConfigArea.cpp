#include "DeviceConfigArea.h"

#include "ConnectionArea.h"
#include "ControlValues.h"
#include "RequestTablesArea.h"
#include "SettingsOrigin.h"
#include "WindowServices.h"
#include "WriteOutcomeText.h"
#include "base/Clock.h"
#include "base/RunLog.h"
#include "config/IdentityReadThread.h"
#include "config/IdentityRecord.h"
#include "config/LoadFromDeviceThread.h"
#include "config/LoadedValues.h"
#include "config/LuaStatusRecord.h"
#include "config/LuaStatusWriteThread.h"
#include "config/PrepareConfig.h"
#include "config/OperationSteps.h"
#include "config/SaveToDeviceThread.h"
#include "link/ConverterSession.h"
#include "link/SerialLine.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>
#include <QHash>

namespace {

bool running(const std::unique_ptr<LoadFromDeviceThread> &t) { return t && t->isRunning(); }
bool running(const std::unique_ptr<SaveToDeviceThread> &t) { return t && t->isRunning(); }
bool running(const std::unique_ptr<IdentityReadThread> &t) { return t && t->isRunning(); }

constexpr int DEVEUI_DIGITS = 16;

} // namespace

DeviceConfigArea::DeviceConfigArea(Ui_MainWindow &ui, WindowServices &services, const ConnectionArea &connection,
                                   RequestTablesArea &tables, SettingsOrigin &origin)
    : m_ui(ui)
    , m_services(services)
    , m_connection(connection)
    , m_tables(tables)
    , m_origin(origin)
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
    m_identityThread.reset();
}

bool DeviceConfigArea::busy() const
{
    return running(m_loadThread) || running(m_saveThread) || running(m_identityThread);
}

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
    if (running(m_identityThread))
        m_identityThread->requestStop();
}

void DeviceConfigArea::pbLoadDevice_clicked()
{
    if (m_services.operationRunning()) {
        print("Load not started: another operation is running");
        return;
    }
    m_loadStopRequested = false;
    // The load a restart brings goes on with the bar of what restarted the converter.
    if (!m_services.awaitingReload()) {
        m_services.abandonOperation();
        m_services.beginOperation(operationsteps::load());
    }
    m_loadForBackup = false;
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
    // A load stopped ends its bar where it was.
    connect(reader, &LoadFromDeviceThread::workEnded, this, [this] { m_services.abandonOperation(); },
            Qt::QueuedConnection);
    emit loadStarted(reader);
    reader->start();
}

// The converter may not be the one whose identity the fields show: read
// it, as the first piece of a load does. NB-IoT converters keep none.
void DeviceConfigArea::readIdentity()
{
    if (m_services.session().isNBIoT.load())
        return;
    if (m_services.operationRunning()) {
        print("Identity not read: another operation is running");
        return;
    }
    m_identityThread = std::make_unique<IdentityReadThread>(m_services.session());
    m_services.showReports(this, m_identityThread.get(), WindowServices::LineSwitchable);
    connect(m_identityThread.get(), &IdentityReadThread::identityRead, this, &DeviceConfigArea::setDeviceIds,
            Qt::QueuedConnection);
    m_identityThread->start();
}

// Fields of which not a single byte arrived keep what they show. A save's
// load for its backup leaves them alone, the DEVADDR typed for the save above all.
void DeviceConfigArea::setDeviceIds(const QByteArray &identity)
{
    m_loadedIdentity = identity;
    m_connectedIdentity = identity;
    if (m_loadForBackup)
        return;
    const DeviceIds ids = decodeDeviceIds(identity);
    if (ids.devAddr) {
        m_ui.leDevAddr->setText(*ids.devAddr);
        m_ui.leSetDevAddr->setText(*ids.devAddr);
    }
    if (ids.devEui)
        m_ui.leDevEui->setText(*ids.devEui);
    if (ids.nwsKey)
        m_ui.leNwsKey->setText(*ids.nwsKey);
    if (ids.appsKey)
        m_ui.leAppsKey->setText(*ids.appsKey);
}

void DeviceConfigArea::setLoadedDeviceInfo(const DeviceInfo &info)
{
    m_services.completeOperation(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Configuration loaded in %1")));
    m_compat = info.compat;
    m_loaded = LoadedSnapshot{info, m_loadedIdentity, m_connection.connectedTo(), m_services.session().isNBIoT.load()};
    print("Loaded device info: ", renderDeviceInfo(info));
    reportMissingConfiguration(info);
    if (luaErrorFlag(info.luaStatus))
        clearLuaError(info.luaStatus);
    showLoadedValues(info);
    m_origin.loadedFromConverter(connectedConverter(), connectedDevEui(), lineId());
}

QString DeviceConfigArea::connectedDevEui() const
{
    const std::optional<QString> devEui = decodeDeviceIds(m_connectedIdentity).devEui;
    return devEui && devEui->size() == DEVEUI_DIGITS ? *devEui : QString();
}

QString DeviceConfigArea::connectedConverter() const
{
    const QString devEui = connectedDevEui();
    if (!devEui.isEmpty())
        return devEui;
    const std::shared_ptr<SerialLine> line = m_services.session().serialLine();
    return line ? line->portName() : QString();
}

quint64 DeviceConfigArea::lineId() const
{
    const std::shared_ptr<SerialLine> line = m_services.session().serialLine();
    return line ? line->openId() : 0;
}

namespace {

// The blocks a converter lacks, named for the user: "timing, connection and LoRa settings".
QString missingInWords(const QStringList &keys)
{
    static const QHash<QString, const char *> names{
        {QStringLiteral("timing"), QT_TRANSLATE_NOOP("MainWindow", "timing")},
        {QStringLiteral("connection"), QT_TRANSLATE_NOOP("MainWindow", "connection")},
        {QStringLiteral("lora"), QT_TRANSLATE_NOOP("MainWindow", "LoRa settings")},
        {QStringLiteral("nbiot"), QT_TRANSLATE_NOOP("MainWindow", "NB-IoT settings")},
    };
    QStringList words;
    for (const QString &key : keys) {
        const auto name = names.constFind(key);
        words << (name == names.constEnd() ? key : QCoreApplication::translate("MainWindow", *name));
    }
    if (words.size() < 2)
        return words.join(QString());
    const QString last = words.takeLast();
    return QCoreApplication::translate("MainWindow", "%1 and %2").arg(words.join(QStringLiteral(", ")), last);
}

} // namespace

void DeviceConfigArea::reportMissingConfiguration(const DeviceInfo &info)
{
    const QStringList missing = missingConfiguration(info, m_services.session().useOnlyLua.load(), m_services.session().isNBIoT.load());
    if (missing.isEmpty())
        return;
    m_services.displayMessage(QCoreApplication::translate("MainWindow", "Device is not yet configured."),
                              QCoreApplication::translate("MainWindow", "Missing configuration of")
                                  + QStringLiteral(": ") + missingInWords(missing));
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
// of it. Settings that did not come from this converter go to it only once
// the user agrees. The backup is written before the first frame of either,
// from a load of its own when nothing was loaded since connecting. With Lua
// in use the script goes first and the configuration write follows a
// complete upload only, restarting the converter once, at its end.
void DeviceConfigArea::pbSaveDevice_clicked()
{
    if (m_services.operationRunning()) {
        print("Write not started: another operation is running");
        return;
    }
    if (!prepareDataForSaving())
        return;
    if (!m_origin.confirmWriteTo(connectedConverter(), connectedDevEui(), lineId()))
        return;
    if (!m_loaded && !isDebug()) {
        startBackupLoad();
        return;
    }
    continueSave();
}

void DeviceConfigArea::continueSave()
{
    if (!backUpLoadedConfiguration())
        return;
    // Prepared again: the time frame holds the moment the write starts.
    const std::optional<PreparedConfig> prepared = prepareDataForSaving();
    if (!prepared)
        return;
    if (m_ui.cbUseLua->currentIndex() == USE_LUA_YES)
        emit luaUploadRequested();
    else
        startWriter(*prepared);
}

// What the converter holds, for the backup alone: the controls keep the
// settings to be written. A load that fails writes nothing.
void DeviceConfigArea::startBackupLoad()
{
    print("Loading the converter's configuration for its backup");
    m_loadStopRequested = false;
    m_loadForBackup = true;
    m_loadThread = std::make_unique<LoadFromDeviceThread>(m_services.session());
    LoadFromDeviceThread *reader = m_loadThread.get();
    m_services.showReports(this, reader, WindowServices::LineSwitchable);
    connect(reader, &LoadFromDeviceThread::setDeviceInfo, this, &DeviceConfigArea::setDeviceIds,
            Qt::QueuedConnection);
    connect(reader, &LoadFromDeviceThread::setLoadedDeviceInfo, this, &DeviceConfigArea::backupLoaded,
            Qt::QueuedConnection);
    connect(reader, &LoadFromDeviceThread::loadFailed, this, [this](const UiText &reason) {
        m_loadForBackup = false;
        if (m_loadStopRequested)
            return;
        m_services.displayMessage(
            QCoreApplication::translate("MainWindow", "Nothing was written: the converter's configuration could "
                                                      "not be read for its backup."),
            reason.translated(), ICON_ERROR);
    }, Qt::QueuedConnection);
    emit loadStarted(reader);
    reader->start();
}

void DeviceConfigArea::backupLoaded(const DeviceInfo &info)
{
    m_loadForBackup = false;
    m_compat = info.compat;
    m_loaded = LoadedSnapshot{info, m_loadedIdentity, m_connection.connectedTo(), m_services.session().isNBIoT.load()};
    print("Loaded device info for the backup: ", renderDeviceInfo(info));
    continueSave();
}

// After the script's upload, which belongs to the same save: only a writer
// of this area's own would be in the way. Prepared again for the time frame.
void DeviceConfigArea::saveDataToDevice()
{
    if (busy()) {
        print("Write not started: another operation is running");
        m_services.abandonOperation();
        return;
    }
    if (const std::optional<PreparedConfig> prepared = prepareDataForSaving())
        startWriter(*prepared);
    else
        m_services.abandonOperation();
}

void DeviceConfigArea::startWriter(const PreparedConfig &prepared)
{
    // After the script's upload the save's bar goes on.
    if (m_services.operationShown() && m_services.operationStep() == operationsteps::LUA) {
        m_services.enterStep(operationsteps::WRITE);
    } else {
        m_services.abandonOperation();
        m_services.beginOperation(operationsteps::saveWithReload());
    }
    m_saveThread = std::make_unique<SaveToDeviceThread>(m_services.session(), prepared);
    SaveToDeviceThread *writer = m_saveThread.get();
    m_services.showReports(this, writer);
    connect(writer, &SaveToDeviceThread::workEnded, this, &DeviceConfigArea::awaitReload, Qt::QueuedConnection);
    // One box says it all, the lost line included: the disconnect that
    // follows shows none of its own.
    connect(writer, &SaveToDeviceThread::saveFailed, this,
            [this, backupPath = m_backupPath](const UiText &, const WriteOutcome &outcome) {
        if (outcome.lineLost)
            m_services.noteLineLossShown();
        m_services.abandonOperation();
        const WriteOutcomeText shown = writeOutcomeText(outcome, backupPath);
        m_services.displayMessage(shown.text, shown.informativeText, ICON_ERROR);
    }, Qt::QueuedConnection);
    m_origin.writeStarted(lineId());
    emit writeStarted(writer, m_backupPath);
    writer->start(QThread::NormalPriority);
}

// A write that got as far as the restart goes on with the load the
// restarted converter's first answer starts; one that ended before it, or a
// converter that does not come back, ends the bar.
void DeviceConfigArea::awaitReload()
{
    if (m_services.operationStep() != operationsteps::RESTART) {
        m_services.abandonOperation();
        return;
    }
    m_services.awaitReload(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Configuration written in %1")));
}

void DeviceConfigArea::forgetLoadedSnapshot()
{
    m_services.abandonOperation();
    m_services.clearOperationResult();
    m_loaded.reset();
    m_loadedIdentity.clear();
    m_connectedIdentity.clear();
    m_compat.reset();
    for (QLineEdit *field : {m_ui.leDevAddr, m_ui.leDevEui, m_ui.leNwsKey, m_ui.leAppsKey, m_ui.leSetDevAddr})
        field->clear();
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
    const Result<QString> backup = writeConfigBackup(*m_loaded, QDir::current());
    if (backup) {
        m_backupPath = backup.value();
        return true;
    }
    m_services.setStatusLabel(backup.failure().text);
    return m_services.ask(
        QCoreApplication::translate("MainWindow", "The backup could not be written."),
        backup.failure().text.translated() + QLatin1Char('\n')
            + QCoreApplication::translate("MainWindow", "Without it, what the converter holds now cannot be put "
                                                        "back. Write to the converter all the same?"),
        QCoreApplication::translate("MainWindow", "Write without backup"), ICON_WARNING);
}

// Nothing has been sent when this gives nothing.
std::optional<PreparedConfig> DeviceConfigArea::prepareDataForSaving()
{
    const Result<PreparedConfig> preparation = ::prepareDataForSaving(
        controlvalues::configValues(m_ui, m_connection.connectedTo()), m_services.session().isNBIoT.load(), wallclock::now());
    if (preparation)
        return preparation.value();
    m_services.displayMessage(preparation.failure().text.translated(), preparation.failure().detail.translated(),
                              ICON_ERROR);
    return std::nullopt;
}

// The controls keep what they showed: a failed load says nothing about the
// converter. A load ended because the window asked it to (Disconnect, close)
// has not failed; the run log has its end.
void DeviceConfigArea::reportLoadFailure(const UiText &reason)
{
    m_services.abandonOperation();
    if (m_loadStopRequested)
        return;
    m_services.displayMessage(QCoreApplication::translate("MainWindow", "Loading failed:") + QLatin1Char(' ')
                                  + reason.translated(),
                              QString(), ICON_ERROR);
}
