// Loading the converter's identity and configuration into the controls.

#include "ConfigGuiApp.h"

#include "ControlValues.h"
#include "base/RunLog.h"
#include "config/ConnectionRecord.h"
#include "config/IdentityRecord.h"
#include "config/LoadFromDeviceThread.h"
#include "config/LoraRecord.h"
#include "config/LuaStatusRecord.h"
#include "config/NbiotRecord.h"
#include "config/TimingRecord.h"
#include "link/FrameCodec.h"
#include "link/FrameExchange.h"
#include "link/SerialLine.h"
#include "link/Session.h"

#include <QCoreApplication>
#include <QMutexLocker>

void ConfigGuiApp::pbLoadDevice_clicked()
{
    // The previous reader has sent everything it had; its end is waited for here.
    loadThread.reset();
    loadThread = std::make_unique<LoadFromDeviceThread>(&mutex);
    LoadFromDeviceThread *reader = loadThread.get();
    connect(reader, &LoadFromDeviceThread::setLoadedDeviceInfo, this, &ConfigGuiApp::_setLoadedDeviceInfo,
            Qt::QueuedConnection);
    connect(reader, &LoadFromDeviceThread::enableGUI, this, [this](bool enable) { _enableGUI(enable); },
            Qt::QueuedConnection);
    connect(reader, &LoadFromDeviceThread::setProgress, this, &ConfigGuiApp::_setProgress, Qt::QueuedConnection);
    connect(reader, &LoadFromDeviceThread::setStatusLabel, this, &ConfigGuiApp::showStatus,
            Qt::QueuedConnection);
    connect(reader, &LoadFromDeviceThread::setDeviceInfo, this, &ConfigGuiApp::_setDeviceIds, Qt::QueuedConnection);
    reader->start();
}

// Fields of which not a single byte arrived keep what they show.
void ConfigGuiApp::_setDeviceIds(const QByteArray &identity)
{
    const DeviceIds ids = decodeDeviceIds(identity);
    if (ids.devAddr) {
        leDevAddr->setText(*ids.devAddr);
        leSetDevAddr->setText(*ids.devAddr);
    }
    if (ids.devEui)
        leDevEui->setText(*ids.devEui);
    if (ids.nwsKey)
        leNwsKey->setText(*ids.nwsKey);
    if (ids.appsKey)
        leAppsKey->setText(*ids.appsKey);
}

void ConfigGuiApp::_setLoadedDeviceInfo(const DeviceInfo &info)
{
    compat = info.compat;
    print("Loaded device info: ", renderDeviceInfo(info));
    reportMissingConfiguration(info);
    if (luaErrorFlag(info.luaStatus))
        clearLuaError(info.luaStatus);
    showLuaStatus(info);
    if (!isMissing(info.connection))
        controlvalues::showConnection(*this, decodeConnection(info.connection, controlvalues::connection(*this)));
    showLoadedTables(info);
    showLoadedBlocks(info);
}

void ConfigGuiApp::reportMissingConfiguration(const DeviceInfo &info)
{
    const QStringList missing =
        missingConfiguration(info, session().useOnlyLua.load(), session().isNBIoT.load());
    if (missing.isEmpty())
        return;
    _displayMessage(QCoreApplication::translate("MainWindow", "Device is not yet configured."),
                    QCoreApplication::translate("MainWindow", "Missing configuration of") + QStringLiteral(": ")
                        + bracketedList(missing));
    print("Missing configuration: ", bracketedList(missing));
}

// The converter put its previous script back: say so, and clear its error
// flag while keeping its use flag.
void ConfigGuiApp::clearLuaError(const QByteArray &luaStatus)
{
    _displayMessage(
        QCoreApplication::translate("MainWindow", "Lua script had an error and has been replaced with previous one."),
        QString(), ICON_ERROR);
    // An exchange on a closed line waits for it to open again, which must
    // not hold up the GUI thread.
    const std::shared_ptr<SerialLine> line = session().serialLine();
    if (!line || !line->isOpen()) {
        print("Lua status not written back: the serial line is closed");
        return;
    }
    // The GUI thread's own exchange waits for any worker to let go of the line.
    const QMutexLocker hold(&mutex);
    sendAcked(CFGMGR_FRAME_CMD_LUA_STATUS, encodeLuaStatus(luaUseFlag(luaStatus)));
}

void ConfigGuiApp::showLuaStatus(const DeviceInfo &info)
{
    const int useFlag = luaUseFlag(info.luaStatus);
    cbUseLua->setCurrentIndex(useFlag);
    if (useFlag == 1 && !info.luaCode.isEmpty())
        teLuaCode->setPlainText(decodeAnswer(info.luaCode));
}

// The tables hold what this load found, also when it found nothing.
void ConfigGuiApp::showLoadedTables(const DeviceInfo &info)
{
    twRequests->setRowCount(0);
    for (const StoredRequest &request : info.requests) {
        const int row = twRequests->rowCount();
        twRequests->insertRow(row);
        twRequests->setItem(row, 0, new QTableWidgetItem(request.req));
    }
    twResponses->setRowCount(0);
    for (const StoredResponse &response : info.responses) {
        const int row = twResponses->rowCount();
        _addResponseRow(row, response.requestNumber());
        twResponses->setItem(row, 1, new QTableWidgetItem(QString::number(response.offset())));
        twResponses->setItem(row, 2, new QTableWidgetItem(QString::number(response.length())));
    }
}

// Blocks that are missing keep the controls as they are.
void ConfigGuiApp::showLoadedBlocks(const DeviceInfo &info)
{
    if (!isMissing(info.timing))
        controlvalues::showTiming(*this, decodeTiming(info.timing, controlvalues::timing(*this)));
    if (!isMissing(info.lora))
        controlvalues::showLora(*this, decodeLora(info.lora, controlvalues::lora(*this)));
    if (!isMissing(info.nbiot))
        controlvalues::showNbiot(*this, decodeNbiot(info.nbiot, controlvalues::nbiot(*this)));
}
