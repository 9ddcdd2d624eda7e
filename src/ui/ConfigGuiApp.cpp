/*
 * Main window that joins the feature areas of the program: it builds them over one form and one
 * set of services, and wires controls and areas together. Control signals arrive at methods of the
 * window, typically one-line calls into the area in charge, while areas reach each other through
 * signals connected here. Closing is the delicate path. The user may still refuse it; after that
 * the shared closing flag is set, running operations are ended and the run log is closed. The
 * destructor then removes areas in a fixed order before it lets go of the serial line.
 */
#include "ConfigGuiApp.h"

#include "TabKey.h"
#include "Shortcuts.h"
#include "WindowFit.h"
#include "app/Logger.h"
#include "base/BuildInfo.h"
#include "base/RunLog.h"
#include "bootload/SendFirmwareThread.h"
#include "config/LoadFromDeviceThread.h"
#include "config/SaveToDeviceThread.h"
#include "lua/SendLuaCodeThread.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

// The icons are compiled into the GUI library, a static one: register them
// explicitly, since the linker would drop their unreferenced object otherwise.
static void registerIcons() { Q_INIT_RESOURCE(icons); }

ConfigGuiApp::ConfigGuiApp(QWidget *parent)
    : QMainWindow(parent)
{
    // Comes before setupUi, so that icons the form refers to can already be found when its widgets
    // are built.
    registerIcons();
    setupUi(this);
    // The order follows the references handed over: the form's widgets exist first, then the
    // services, then the connection. Device configuration and files need the connection, the
    // request tables and the settings origin, and firmware needs the device configuration. Moving
    // one up would dereference a null pointer.
    services = std::make_unique<WindowServices>(this, *this);
    connection = std::make_unique<ConnectionArea>(*this, *services);
    // The tables get a function instead of a stored value, so each call asks the connection for
    // its state at that moment.
    requestTables = std::make_unique<RequestTablesArea>(*this, this, [this] { return connection->connectedTo(); });
    origin = std::make_unique<SettingsOrigin>(*this, *this, *services);
    deviceConfig = std::make_unique<DeviceConfigArea>(*this, *services, *connection, *requestTables, *origin);
    files = std::make_unique<FilesArea>(*this, *services, *connection, *requestTables, *origin);
    lora = std::make_unique<LoraArea>(*this, *services);
    lua = std::make_unique<LuaArea>(this, *this, *services);
    luaConsole = std::make_unique<LuaConsoleArea>(*this, *services);
    firmware = std::make_unique<FirmwareArea>(*services, *deviceConfig, *pbStopOperation);

    language = std::make_unique<LanguageArea>(*this, this, *services);
    journal = std::make_unique<JournalArea>(*this, *services, *connection, *deviceConfig);

    addShortcuts(*this, *this);
    services->offerRecentFiles(pbLoadFile, FileKind::Configuration);
    services->offerRecentFiles(pbLoadLua, FileKind::LuaScript);
    services->offerRecentFiles(pbUpdatefw, FileKind::Firmware);
    // The areas must exist by now, since their pointers are used as senders and receivers. The
    // starting language is chosen afterwards, so a languageChanged sent by it already reaches
    // them.
    connectControls();
    language->startInSystemLanguage();
    _enableGUI(false);
    Progress->hide();

    lShaVersion->setText(buildIdentifier());
    lFWBuild_label->hide();
    teAboutLog->hide();
    lAboutLog->hide();

    // The mask takes eight hexadecimal digits and turns letters into capitals, so "26ab" is shown
    // as "26AB" while it is typed.
    leSetDevAddr->setInputMask(QStringLiteral(">HHHHHHHH"));
    // In each group the two zeros stand for optional digits and the 9 for a required one, so both
    // 7 and 192 fit; an unfilled position is shown as an underscore.
    leNBIOTIPAddress->setInputMask(QStringLiteral("009.009.009.009;_"));

    dlgLogger = std::make_unique<Logger>(this);
    pbLogWindow->setEnabled(true);
    twMain->setCurrentIndex(TABKEY::ABOUT);
    for (QPlainTextEdit *editor : std::initializer_list<QPlainTextEdit *>{teLuaCode, teLuaInteractive, teLuaCmd})
        _setBgColour(editor);

    // Messages reach the Logger view from here on, on this thread and in
    // writing order; those of the construction are in the file only.
    connect(runlog::relay(), &runlog::Relay::messageWritten, dlgLogger.get(),
            [this](const QString &message, qint64 fileOffset) { appendToLogger(message, fileOffset); },
            Qt::QueuedConnection);
    // The input masks above have filled their fields: no edits of the user's.
    origin->startFromShownSettings();
    fitWindowToFont(*this);
}

// Called once, from the constructor; a second call would double the connections and run each slot
// twice per signal. Slots of one signal run in the order they are connected here, which matters
// where several areas listen to languageChanged or disconnected.
void ConfigGuiApp::connectControls()
{
    connect(pbResponsesAddRow, &QPushButton::clicked, this, &ConfigGuiApp::pbResponsesAddRow_clicked);
    connect(pbResponsesRemoveRow, &QPushButton::clicked, this, &ConfigGuiApp::pbResponsesRemoveRow_clicked);
    connect(pbRequestsAddReq, &QPushButton::clicked, this, &ConfigGuiApp::pbAddRequest_clicked);
    connect(pbRequestsAddRow, &QPushButton::clicked, this, &ConfigGuiApp::pbAddRequestLine_clicked);
    connect(pbRequestsRemoveRow, &QPushButton::clicked, this, &ConfigGuiApp::pbRequestsRemoveRow_clicked);
    connect(pbConnect, &QPushButton::clicked, this, &ConfigGuiApp::pbConnect_clicked);
    connect(pbSaveDevice, &QPushButton::clicked, this, &ConfigGuiApp::pbSaveDevice_clicked);
    connect(pbLoadDevice, &QPushButton::clicked, this, &ConfigGuiApp::pbLoadDevice_clicked);
    connect(pbWebPage, &QPushButton::clicked, this, &ConfigGuiApp::openWebPage);
    connect(lWebPage, &QLabel::linkActivated, this, &ConfigGuiApp::openWebPage);
    connect(pbLogWindow, &QPushButton::clicked, this, &ConfigGuiApp::openLoggerWindow);
    connect(connection.get(), &ConnectionArea::loadRequested, this, &ConfigGuiApp::pbLoadDevice_clicked);
    connect(connection.get(), &ConnectionArea::identityRequested, deviceConfig.get(), &DeviceConfigArea::readIdentity);
    connect(language.get(), &LanguageArea::languageChanged, origin.get(), &SettingsOrigin::retranslate);
    // On a disconnect the running operations are stopped first; the loaded snapshot is forgotten
    // by a later connection to the same signal.
    connect(connection.get(), &ConnectionArea::disconnected, deviceConfig.get(), &DeviceConfigArea::stopRunning);
    connect(cbLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfigGuiApp::changeLanguage_indexChanged);
    connect(language.get(), &LanguageArea::languageChanged, connection.get(), &ConnectionArea::retranslate);
    connect(connection.get(), &ConnectionArea::disconnected, deviceConfig.get(),
            &DeviceConfigArea::forgetLoadedSnapshot);
    connect(pbSaveFile, &QPushButton::clicked, this, &ConfigGuiApp::saveToFile);
    connect(pbLoadFile, &QPushButton::clicked, this, &ConfigGuiApp::loadFromFile);
    connect(pbSaveYaml, &QPushButton::clicked, this, &ConfigGuiApp::saveConfIntoYAML);
    connect(cbLORAPower, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfigGuiApp::recalculateCompliance);
    connect(sbLosses, QOverload<int>::of(&QSpinBox::valueChanged), this, &ConfigGuiApp::recalculateCompliance);
    connect(sbAntennaGain, QOverload<int>::of(&QSpinBox::valueChanged), this, &ConfigGuiApp::recalculateCompliance);
    // textEdited reports only what the user types, so an address that the program puts into the
    // field does not come back through this slot.
    connect(leSetDevAddr, &QLineEdit::textEdited, this, &ConfigGuiApp::leSetDevAddr_textEdited);
    // The button's own signal carries its checked state, which would arrive as the add argument.
    // The lambdas drop it and fix the value: true for the add query, false for the delete query.
    connect(pbCopyLoraQueryAdd, &QPushButton::clicked, this, [this] { pbCopyLoraQuery_clicked(true); });
    connect(pbCopyLoraQueryDelete, &QPushButton::clicked, this, [this] { pbCopyLoraQuery_clicked(false); });
    connect(language.get(), &LanguageArea::languageChanged, lora.get(), &LoraArea::retranslate);

    connect(cbUseLua, qOverload<int>(&QComboBox::currentIndexChanged), this, &ConfigGuiApp::cbUseLua_changed);
    connect(teLuaCode, &QPlainTextEdit::textChanged, this, &ConfigGuiApp::teLuaCode_textChanged);
    connect(pbSendLua, &QPushButton::clicked, this, &ConfigGuiApp::checkAndSendLuaCode);
    connect(pbSaveLua, &QPushButton::clicked, this, &ConfigGuiApp::pbSaveLua_clicked);
    // Fixed arguments again: both buttons share one method, and only this one passes true for
    // showDlg.
    connect(pbLoadLua, &QPushButton::clicked, this, [this] { pbLoadLua_clicked(true); });
    connect(pbLoadLuaScript, &QPushButton::clicked, this, [this] { pbLoadLua_clicked(false); });
    connect(teLuaCmd, &QPlainTextEdit::textChanged, this, &ConfigGuiApp::teLuaCmd_textChanged);
    connect(pbSendLuaCmds, &QPushButton::clicked, this, [this] { pbSendLuaCmds_clicked(); });
    connect(pbInteractiveMode, &QPushButton::clicked, this, &ConfigGuiApp::pbInteractiveMode_clicked);
    connect(pbInteractiveModeClear, &QPushButton::clicked, this, &ConfigGuiApp::pbInteractiveModeClear_clicked);
    // A save that needs the script uploaded first takes a detour: the device configuration asks
    // the Lua area for the upload, and its uploadedBeforeSave signal leads back to
    // _saveDataToDevice, which does the write. Without the second connection such a save would end
    // after the upload.
    connect(deviceConfig.get(), &DeviceConfigArea::luaUploadRequested, lua.get(), &LuaArea::uploadBeforeSave);
    connect(lua.get(), &LuaArea::uploadedBeforeSave, this, &ConfigGuiApp::_saveDataToDevice);
    connect(connection.get(), &ConnectionArea::disconnected, luaConsole.get(), &LuaConsoleArea::leaveConsole);
    // The form's retranslation puts back "Debug ON", also while the console is on.
    connect(language.get(), &LanguageArea::languageChanged, luaConsole.get(), &LuaConsoleArea::refreshToggleText);
    connect(pbUpdatefw, &QPushButton::clicked, this, &ConfigGuiApp::pbUpdatefw_clicked);
    connect(deviceConfig.get(), &DeviceConfigArea::loadStarted, journal.get(), &JournalArea::followLoad);
    connect(deviceConfig.get(), &DeviceConfigArea::writeStarted, journal.get(), &JournalArea::followWrite);
    connect(firmware.get(), &FirmwareArea::flashStarted, journal.get(), &JournalArea::followFlash);
    connect(lua.get(), &LuaArea::uploadStarted, journal.get(), &JournalArea::followLuaUpload);
    connect(language.get(), &LanguageArea::languageChanged, journal.get(), &JournalArea::retranslate);
    // Texts of another length: the window fits them again (at a large font it may have to grow).
    connect(language.get(), &LanguageArea::languageChanged, this, [this] {
        // This lambda is the last listener connected to languageChanged here, so the window is
        // measured after the areas have renewed their texts.
        showShortcutsInToolTips(*this);
        fitWindowToFont(*this);
    });
}

ConfigGuiApp::~ConfigGuiApp()
{
    // A worker whose line was closed under it waits for the line to come
    // back; with the window gone it never will.
    services->session().closing.store(true);
    // These areas are removed by hand while the form's widgets, which the QMainWindow base deletes
    // later, and the services still exist. Firmware goes before the device configuration it refers
    // to, and that goes before the connection it refers to; the reverse order would leave them
    // with dangling references during their own destruction.
    luaConsole.reset();
    lua.reset();
    firmware.reset();
    deviceConfig.reset();
    connection.reset();
    // The line outlives the window only until here, so that it is never
    // released after the application object.
    services->session().setSerialLine(nullptr);
}

// Sets text and background together, so that the editor stays readable under a dark desktop theme;
// changing only one could put black on black or white on white. Starting from the widget's own
// palette keeps its other colours.
void ConfigGuiApp::_setBgColour(QWidget *w)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    w->setPalette(palette);
}

void ConfigGuiApp::_displayMessage(const QString &text, const QString &infoText, MessageKind msgType,
                                   const std::optional<QString> &logInfoText)
{
    services->displayMessage(text, infoText, msgType, logInfoText);
}

// The one-line methods from here on hold no state or logic of their own. A change in behaviour
// belongs in the area or service they call; the window only offers a fixed place to connect to.
void ConfigGuiApp::_enableGUI(bool enable, bool luaEnabled) { services->interface().enableGUI(enable, luaEnabled); }
void ConfigGuiApp::_setProgress(int progress) { services->setProgress(progress); }
void ConfigGuiApp::_setStatusLabel(const QString &msg) { services->setStatusLabel(msg); }
void ConfigGuiApp::_appendLog(const QString &text, bool hide) { services->appendLog(text, hide); }

void ConfigGuiApp::pbConnect_clicked() { connection->pbConnect_clicked(); }
void ConfigGuiApp::_stopPingThread(const QString &errMsg) { connection->stopPingThread(errMsg); }
void ConfigGuiApp::_setConnectedTo(const QString &mode) { connection->setConnectedTo(mode); }
void ConfigGuiApp::_noFirmware() { connection->noFirmware(); }

void ConfigGuiApp::pbAddRequestLine_clicked() { requestTables->pbAddRequestLine_clicked(); }
void ConfigGuiApp::pbAddRequest_clicked() { requestTables->pbAddRequest_clicked(); }
void ConfigGuiApp::pbRequestsRemoveRow_clicked() { requestTables->pbRequestsRemoveRow_clicked(); }
void ConfigGuiApp::pbResponsesAddRow_clicked() { requestTables->pbResponsesAddRow_clicked(); }
void ConfigGuiApp::pbResponsesRemoveRow_clicked() { requestTables->pbResponsesRemoveRow_clicked(); }

void ConfigGuiApp::pbLoadDevice_clicked() { deviceConfig->pbLoadDevice_clicked(); }
void ConfigGuiApp::_setDeviceIds(const QByteArray &identity) { deviceConfig->setDeviceIds(identity); }
void ConfigGuiApp::_setLoadedDeviceInfo(const DeviceInfo &info) { deviceConfig->setLoadedDeviceInfo(info); }
void ConfigGuiApp::pbSaveDevice_clicked() { deviceConfig->pbSaveDevice_clicked(); }
void ConfigGuiApp::_saveDataToDevice() { deviceConfig->saveDataToDevice(); }

void ConfigGuiApp::saveToFile() { files->saveToFile(); }
void ConfigGuiApp::loadFromFile() { files->loadFromFile(); }
void ConfigGuiApp::saveConfIntoYAML() { files->saveConfIntoYAML(); }

void ConfigGuiApp::recalculateCompliance() { lora->recalculateCompliance(); }
void ConfigGuiApp::leSetDevAddr_textEdited() { lora->leSetDevAddr_textEdited(); }
void ConfigGuiApp::pbCopyLoraQuery_clicked(bool add) { lora->pbCopyLoraQuery_clicked(add); }
void ConfigGuiApp::listAllLuaScripts() { lua->listAllLuaScripts(); }
void ConfigGuiApp::cbUseLua_changed() { lua->cbUseLua_changed(); }
void ConfigGuiApp::teLuaCode_textChanged() { lua->teLuaCode_textChanged(); }
void ConfigGuiApp::teLuaCmd_textChanged() { lua->teLuaCmd_textChanged(); }
void ConfigGuiApp::pbSaveLua_clicked() { lua->pbSaveLua_clicked(); }
void ConfigGuiApp::pbLoadLua_clicked(bool showDlg) { lua->pbLoadLua_clicked(showDlg); }
void ConfigGuiApp::_fillLuaCode(const QString &text) { lua->fillLuaCode(text); }
void ConfigGuiApp::checkAndSendLuaCode() { lua->checkAndSendLuaCode(); }
void ConfigGuiApp::pbInteractiveMode_clicked() { luaConsole->pbInteractiveMode_clicked(); }
void ConfigGuiApp::pbInteractiveModeClear_clicked() { luaConsole->pbInteractiveModeClear_clicked(); }
void ConfigGuiApp::pbSendLuaCmds_clicked(const QString &text) { luaConsole->pbSendLuaCmds_clicked(text); }
void ConfigGuiApp::_interactiveModeReceive(const QString &text) { luaConsole->interactiveModeReceive(text); }
void ConfigGuiApp::pbUpdatefw_clicked() { firmware->pbUpdatefw_clicked(); }
void ConfigGuiApp::_updateFw(const QByteArray &bytes) { firmware->updateFw(bytes); }

void ConfigGuiApp::openWebPage()
{
    // The address is kept only in the label's rich text: the pattern captures what stands between
    // href=" and the next quote. The button and the label's link both end here, and a label
    // without such a link opens nothing.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    const QRegularExpressionMatch match = href.match(lWebPage->text());
    if (match.hasMatch())
        QDesktopServices::openUrl(QUrl(match.captured(1)));
}

// A write stopped halfway leaves the converter partly written and not
// restarted, a flash stopped halfway leaves it without firmware: the user
// decides. A question whose operation ends while it is open closes by itself,
// and the window with it, as the user wanted.
bool ConfigGuiApp::confirmCloseDuringWrite()
{
    // The flash is looked at first because its consequence is the graver one; while it runs, only
    // this question is asked.
    if (firmware->flashInProgress()) {
        return services->askWhile(
            [this] { return firmware->flashInProgress(); },
            QCoreApplication::translate("MainWindow", "A firmware update is in progress."),
            QCoreApplication::translate("MainWindow",
                                        "Closing now stops it at once; the converter may be left without valid "
                                        "firmware until it is flashed again."),
            QCoreApplication::translate("MainWindow", "Close anyway"), ICON_WARNING);
    }
    // One condition serves twice: it decides whether to ask at all, and askWhile gets it to tell
    // whether the question still applies. It holds for a configuration write as well as for a
    // script upload, so the question stays valid while either is running.
    const auto writing = [this] { return deviceConfig->writeInProgress() || lua->uploadInProgress(); };
    if (!writing())
        return true;
    return services->askWhile(
        writing, QCoreApplication::translate("MainWindow", "A write to the converter is in progress."),
        QCoreApplication::translate("MainWindow",
                                    "Closing now stops it at the next frame and leaves the converter partly "
                                    "written and not restarted."),
        QCoreApplication::translate("MainWindow", "Close anyway"), ICON_WARNING);
}

void ConfigGuiApp::closeEvent(QCloseEvent *event)
{
    // The question about unsaved edits comes only after the one about a running write was settled.
    // Refusing either ignores the event before anything has been stopped, so the window carries on
    // as it was.
    if (!confirmCloseDuringWrite() || !files->settleUnsavedEdits(QCoreApplication::translate("MainWindow", "closing the window"))) {
        event->ignore();
        return;
    }
    // Exchanges that wait for a closed line to come back give up now, and
    // running operations end at their next frame, their last lines still in the run log.
    luaConsole->leaveConsole();
    // Set before the finishForClose calls, so that workers being ended already see the flag. From
    // here on there is no way back: the flag is not cleared again in this method.
    services->session().closing.store(true);
    deviceConfig->finishForClose();
    lua->finishForClose();
    firmware->finishForClose();
    // The connection is stopped after the operations that work over it, in line with the
    // destructor, where it is also the last area removed by hand. The run log closes later still,
    // because these steps may write to it.
    connection->stopForClose();
    if (dlgLogger->isVisible())
        dlgLogger->close();
    runlog::close();
    event->accept();
}
