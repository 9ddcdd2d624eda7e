#include "ConfigGuiApp.h"

#include "TabKey.h"
#include "app/Logger.h"
#include "base/RunLog.h"
#include "base/BuildInfo.h"
#include "config/LoadFromDeviceThread.h"
#include "config/SaveToDeviceThread.h"
#include "link/PingThread.h"
#include "link/SerialPorts.h"
#include "link/Session.h"

#include <QCloseEvent>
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

    cbLanguage->clear();
    cbLanguage->addItems({QStringLiteral("en_US"), QStringLiteral("cs_CZ"), QStringLiteral("hr_HR")});
    print(QStringLiteral("System locale: ") + QLocale::system().name());

    connect(pbResponsesAddRow, &QPushButton::clicked, this, &ConfigGuiApp::pbResponsesAddRow_clicked);
    connect(pbResponsesRemoveRow, &QPushButton::clicked, this, &ConfigGuiApp::pbResponsesRemoveRow_clicked);
    connect(pbRequestsAddReq, &QPushButton::clicked, this, &ConfigGuiApp::pbAddRequest_clicked);
    connect(pbRequestsAddRow, &QPushButton::clicked, this, &ConfigGuiApp::pbAddRequestLine_clicked);
    connect(pbRequestsRemoveRow, &QPushButton::clicked, this, &ConfigGuiApp::pbRequestsRemoveRow_clicked);
    connect(pbConnect, &QPushButton::clicked, this, &ConfigGuiApp::pbConnect_clicked);
    connect(pbSaveDevice, &QPushButton::clicked, this, &ConfigGuiApp::pbSaveDevice_clicked);
    connect(pbLoadDevice, &QPushButton::clicked, this, &ConfigGuiApp::pbLoadDevice_clicked);
    // A response's closed list shows the text of its request as it stands now.
    const QAbstractItemModel *requests = twRequests->model();
    connect(requests, &QAbstractItemModel::dataChanged, this, &ConfigGuiApp::refillRequestChoices);
    connect(requests, &QAbstractItemModel::rowsInserted, this, &ConfigGuiApp::refillRequestChoices);
    connect(requests, &QAbstractItemModel::rowsRemoved, this, &ConfigGuiApp::refillRequestChoices);

    _enableGUI(false);
    Progress->hide();

    connect(pbWebPage, &QPushButton::clicked, this, &ConfigGuiApp::openWebPage);
    connect(lWebPage, &QLabel::linkActivated, this, &ConfigGuiApp::openWebPage);

    lShaVersion->setText(buildIdentifier());
    lFWBuild_label->hide();
    teAboutLog->hide();
    lAboutLog->hide();

    setWindowTitle(applicationTitle());

    leSetDevAddr->setInputMask(QStringLiteral(">HHHHHHHH"));
    leNBIOTIPAddress->setInputMask(QStringLiteral("009.009.009.009;_"));

    dlgLogger = std::make_unique<Logger>(this);
    pbLogWindow->setEnabled(true);
    connect(pbLogWindow, &QPushButton::clicked, this, &ConfigGuiApp::openLoggerWindow);

    twMain->setCurrentIndex(TABKEY::ABOUT);

    for (QPlainTextEdit *editor : {teLuaCode, teLuaInteractive, teLuaCmd})
        _setBgColour(editor);

    listSerialPorts();

    // Messages reach the Logger view from here on, on this thread and in
    // writing order; those of the construction are in the file only.
    connect(runlog::relay(), &runlog::Relay::messageWritten, dlgLogger.get(),
            [this](const QString &message) { appendToLogger(message); }, Qt::QueuedConnection);
}

ConfigGuiApp::~ConfigGuiApp()
{
    // A worker whose line was closed under it waits for the line to come
    // back; with the window gone it never will.
    session().closing.store(true);
    loadThread.reset();
    saveThread.reset();
    pingThread.reset();
    // The line outlives the window only until here, so that it is never
    // released after the application object.
    session().setSerialLine(nullptr);
}

void ConfigGuiApp::listSerialPorts()
{
    QStringList ports;
    QString error;
    if (!serial_ports(&ports, &error)) {
        m_startUpError = error;
        print(error);
        return;
    }
    if (!ports.isEmpty()) {
        cbSerial->clear();
        cbSerial->addItems(ports);
    }
}

void ConfigGuiApp::_setBgColour(QWidget *w)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    w->setPalette(palette);
}

void ConfigGuiApp::openWebPage()
{
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    const QRegularExpressionMatch match = href.match(lWebPage->text());
    if (match.hasMatch())
        QDesktopServices::openUrl(QUrl(match.captured(1)));
}

void ConfigGuiApp::closeEvent(QCloseEvent *event)
{
    // Exchanges that wait for a closed line to come back give up now.
    session().closing.store(true);
    if (pingThread) {
        m_monitorStopped = true;
        pingThread->stop();
        pingThread->waitForEnd();
    }
    if (dlgLogger->isVisible())
        dlgLogger->close();
    runlog::close();
    event->accept();
}
