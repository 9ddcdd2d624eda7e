#pragma once

#include "ConnectionArea.h"
#include "DeviceConfigArea.h"
#include "FilesArea.h"
#include "JournalArea.h"
#include "LoraArea.h"
#include "LanguageArea.h"
#include "LuaArea.h"
#include "LuaConsoleArea.h"
#include "FirmwareArea.h"
#include "RequestTablesArea.h"
#include "SettingsOrigin.h"
#include "WindowServices.h"
#include "config/DeviceInfo.h"
#include "ui_mainWindow.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>

class Logger;
class QCloseEvent;

// The tool's one main window: the form's controls, the slots the controls
// and workers reach, and the areas that hold each part's logic and workers.
// All of its slots run on the GUI thread; workers reach it through queued
// signals only.
class ConfigGuiApp : public QMainWindow, public Ui_MainWindow {
    Q_OBJECT
public:
    using MessageKind = ::MessageKind;
    static constexpr MessageKind ICON_INFO = ::ICON_INFO;
    static constexpr MessageKind ICON_ERROR = ::ICON_ERROR;
    static constexpr MessageKind ICON_WARNING = ::ICON_WARNING;
    using MessageBoxHook = WindowServices::MessageBoxHook;
    static void setMessageBoxHookForTests(MessageBoxHook hook) { WindowServices::setMessageBoxHookForTests(hook); }

    explicit ConfigGuiApp(QWidget *parent = nullptr);
    ~ConfigGuiApp() override;

    // Why the window cannot run on this platform (no serial port candidates), or empty.
    QString startUpError() const { return connection->portListError(); }
    // The mode word of the connected converter, empty when none.
    QString connectedTo() const { return connection->connectedTo(); }
    // The window's converter: its line, monitor and what is known about it.
    ConverterSession &converterSession() { return services->session(); }

    // Makes a widget's text black on white whatever the desktop's colour scheme.
    static void _setBgColour(QWidget *w);
    void _displayMessage(const QString &text, const QString &infoText, MessageKind msgType = ICON_INFO,
                         const std::optional<QString> &logInfoText = std::nullopt);
    void _addResponseRow(int i, int reqNum = 0) { requestTables->addResponseRow(i, reqNum); }

public slots:
    // Interface state
    void _enableGUI(bool enable, bool luaEnabled = false);
    void _setProgress(int progress);
    void _setStatusLabel(const QString &msg);
    void _appendLog(const QString &text, bool hide = false);

    // Connection
    void pbConnect_clicked();
    void _stopPingThread(const QString &errMsg);
    void _setConnectedTo(const QString &mode);
    void _noFirmware();

    // Request and response tables
    void pbAddRequestLine_clicked();
    void pbAddRequest_clicked();
    void pbRequestsRemoveRow_clicked();
    void pbResponsesAddRow_clicked();
    void pbResponsesRemoveRow_clicked();

    // Device configuration
    void pbLoadDevice_clicked();
    void _setDeviceIds(const QByteArray &identity);
    void _setLoadedDeviceInfo(const DeviceInfo &info);
    void pbSaveDevice_clicked();
    void _saveDataToDevice();

    // Configuration files
    void saveToFile();
    void loadFromFile();
    void saveConfIntoYAML();

    // LoRa radio panel
    void recalculateCompliance();
    void leSetDevAddr_textEdited();
    void pbCopyLoraQuery_clicked(bool add);
    // Lua scripts and console
    void listAllLuaScripts();
    void cbUseLua_changed();
    void teLuaCode_textChanged();
    void teLuaCmd_textChanged();
    void pbSaveLua_clicked();
    void pbLoadLua_clicked(bool showDlg);
    void _fillLuaCode(const QString &text);
    void checkAndSendLuaCode();
    void pbInteractiveMode_clicked();
    void pbInteractiveModeClear_clicked();
    void pbSendLuaCmds_clicked(const QString &text = QString());
    void _interactiveModeReceive(const QString &text);
    // Firmware update
    void pbUpdatefw_clicked();
    void _updateFw(const QByteArray &bytes);

    // Logger window
    void openLoggerWindow();
    void appendToLogger(const QString &message, qint64 fileOffset);

    void openWebPage();

    // Localisation
    void changeLanguage(const QString &lang) { language->changeLanguage(lang); }
    void changeLanguage_indexChanged() { language->changeLanguage_indexChanged(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void connectControls();
    bool confirmCloseDuringWrite();

    // Created once the form's controls exist.
    std::unique_ptr<WindowServices> services;
    std::unique_ptr<ConnectionArea> connection;
    std::unique_ptr<RequestTablesArea> requestTables;
    std::unique_ptr<SettingsOrigin> origin;
    std::unique_ptr<DeviceConfigArea> deviceConfig;
    std::unique_ptr<FilesArea> files;
    std::unique_ptr<LoraArea> lora;
    std::unique_ptr<LuaArea> lua;
    std::unique_ptr<LuaConsoleArea> luaConsole;
    std::unique_ptr<FirmwareArea> firmware;
    std::unique_ptr<Logger> dlgLogger;
    std::unique_ptr<LanguageArea> language;
    std::unique_ptr<JournalArea> journal;
};
