#include "ConfigGuiApp.h"

#include "TabKey.h"
#include "app/Logger.h"
#include "base/BuildInfo.h"
#include "base/RunLog.h"
#include "link/Session.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

// The icons are compiled into the GUI library, a static one: register them
// explicitly, since the linker would drop their unreferenced object otherwise.
static void registerIcons() { Q_INIT_RESOURCE(icons); }

ConfigGuiApp::ConfigGuiApp(QWidget *parent)
    : QMainWindow(parent)
{
    registerIcons();
    setupUi(this);
    services = std::make_unique<WindowServices>(this, *this);
    connection = std::make_unique<ConnectionArea>(*this, *services);
    requestTables = std::make_unique<RequestTablesArea>(*this, this, [this] { return connection->connectedTo(); });
    deviceConfig = std::make_unique<DeviceConfigArea>(*this, *services, *connection, *requestTables);
    firmware = std::make_unique<FirmwareArea>(*services, *deviceConfig);

    cbLanguage->clear();
    cbLanguage->addItems({QStringLiteral("en_US"), QStringLiteral("cs_CZ"), QStringLiteral("hr_HR")});
    print(QStringLiteral("System locale: ") + QLocale::system().name());

    connectControls();
    _enableGUI(false);
    Progress->hide();

    lShaVersion->setText(buildIdentifier());
    lFWBuild_label->hide();
    teAboutLog->hide();
    lAboutLog->hide();
    setWindowTitle(applicationTitle());

    leSetDevAddr->setInputMask(QStringLiteral(">HHHHHHHH"));
    leNBIOTIPAddress->setInputMask(QStringLiteral("009.009.009.009;_"));

    dlgLogger = std::make_unique<Logger>(this);
    pbLogWindow->setEnabled(true);
    twMain->setCurrentIndex(TABKEY::ABOUT);
    for (QPlainTextEdit *editor : {teLuaCode, teLuaInteractive, teLuaCmd})
        _setBgColour(editor);

    // Messages reach the Logger view from here on, on this thread and in
    // writing order; those of the construction are in the file only.
    connect(runlog::relay(), &runlog::Relay::messageWritten, dlgLogger.get(),
            [this](const QString &message) { appendToLogger(message); }, Qt::QueuedConnection);
}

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
    connect(connection.get(), &ConnectionArea::disconnected, deviceConfig.get(), &DeviceConfigArea::stopRunning);
    connect(pbUpdatefw, &QPushButton::clicked, this, &ConfigGuiApp::pbUpdatefw_clicked);
}

ConfigGuiApp::~ConfigGuiApp()
{
    // A worker whose line was closed under it waits for the line to come
    // back; with the window gone it never will.
    session().closing.store(true);
    firmware.reset();
    deviceConfig.reset();
    connection.reset();
    // The line outlives the window only until here, so that it is never
    // released after the application object.
    session().setSerialLine(nullptr);
}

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

void ConfigGuiApp::pbUpdatefw_clicked() { firmware->pbUpdatefw_clicked(); }
void ConfigGuiApp::_updateFw(const QByteArray &bytes) { firmware->updateFw(bytes); }

void ConfigGuiApp::openWebPage()
{
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    const QRegularExpressionMatch match = href.match(lWebPage->text());
    if (match.hasMatch())
        QDesktopServices::openUrl(QUrl(match.captured(1)));
}

// A write stopped halfway leaves the converter partly written and not
// restarted, a flash stopped halfway leaves it without firmware: the user decides.
bool ConfigGuiApp::confirmCloseDuringWrite()
{
    if (firmware->flashInProgress()) {
        return services->ask(
            QCoreApplication::translate("MainWindow", "A firmware update is in progress."),
            QCoreApplication::translate("MainWindow",
                                        "Closing now stops it at once; the converter may be left without valid "
                                        "firmware until it is flashed again."),
            QCoreApplication::translate("MainWindow", "Close anyway"), ICON_WARNING);
    }
    if (!deviceConfig->writeInProgress())
        return true;
    return services->ask(
        QCoreApplication::translate("MainWindow", "A write to the converter is in progress."),
        QCoreApplication::translate("MainWindow",
                                    "Closing now stops it at the next frame and leaves the converter partly "
                                    "written and not restarted."),
        QCoreApplication::translate("MainWindow", "Close anyway"), ICON_WARNING);
}

void ConfigGuiApp::closeEvent(QCloseEvent *event)
{
    if (!confirmCloseDuringWrite()) {
        event->ignore();
        return;
    }
    // Exchanges that wait for a closed line to come back give up now, and
    // running operations end at their next frame, their last lines still in the run log.
    session().closing.store(true);
    deviceConfig->finishForClose();
    firmware->finishForClose();
    connection->stopForClose();
    if (dlgLogger->isVisible())
        dlgLogger->close();
    runlog::close();
    event->accept();
}
