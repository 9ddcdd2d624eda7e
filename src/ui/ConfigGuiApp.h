#pragma once

#include "base/UiText.h"
#include "config/DeviceInfo.h"
#include "ui_mainWindow.h"

#include <QMainWindow>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LoadFromDeviceThread;
class Logger;
class PingThread;
class QCloseEvent;
class QComboBox;
class SaveToDeviceThread;
struct PreparedConfig;

// The tool's one main window: it owns every control, the bus lock, the
// connection monitor and the Logger window, and all of its slots run on the
// GUI thread. Workers reach it through queued signals only.
class ConfigGuiApp : public QMainWindow, public Ui_MainWindow {
    Q_OBJECT
public:
    enum MessageKind { ICON_INFO, ICON_ERROR, ICON_WARNING };

    explicit ConfigGuiApp(QWidget *parent = nullptr);
    ~ConfigGuiApp() override;

    // Why the window cannot run on this platform (no serial port candidates), or empty.
    QString startUpError() const { return m_startUpError; }
    // The mode word of the connected converter, empty when none.
    QString connectedTo() const { return m_connectedTo; }

    // Makes a widget's text black on white whatever the desktop's colour scheme.
    static void _setBgColour(QWidget *w);

    // Tests record message boxes instead of waiting for a click on them;
    // the run-log line is written either way. An empty hook restores the boxes.
    using MessageBoxHook = std::function<void(MessageKind kind, const QString &text, const QString &infoText)>;
    static void setMessageBoxHookForTests(MessageBoxHook hook);

    // A modal message box with its run-log line. logInfoText is what the run
    // log gets in place of infoText, for texts that must not be logged as shown.
    void _displayMessage(const QString &text, const QString &infoText, MessageKind msgType = ICON_INFO,
                         const std::optional<QString> &logInfoText = std::nullopt);

    // Inserts response row i, referring to request reqNum (its row in the
    // request table); a number past the last request is kept, unselected.
    void _addResponseRow(int i, int reqNum = 0);

public slots:
    // Interface state
    void _enableGUI(bool enable, bool luaEnabled = false);
    void _setProgress(int progress);
    void _setStatusLabel(const QString &msg);
    // A worker's status text, translated here on the GUI thread.
    void showStatus(const UiText &msg);
    void _appendLog(const QString &text, bool hide = false);

    // Connection
    void pbConnect_clicked();
    void _stopPingThread(const QString &errMsg);
    void stopPingThreadWith(const UiText &errMsg);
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

    // Logger window
    void openLoggerWindow();
    void appendToLogger(const QString &message);

    void openWebPage();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void connectInDebugMode();
    template <typename... Args>
    void forwardFromMonitor(PingThread *monitor, void (PingThread::*signal)(Args...),
                            void (ConfigGuiApp::*slot)(Args...));
    void rememberOrRestoreTabs(bool enable);
    void applyEnableRules(bool enable, bool luaEnabled);
    void showFirstEnabledTabFrom(int shownTab);
    void listSerialPorts();

    void _addReqsToComboBox(QComboBox *combo) const;
    void _setReqIndexInCell(int i, int comboBoxIndex);
    std::optional<int> storedRequestNumber(int responseRow) const;
    int responseRowOf(const QWidget *combo) const;
    void refillRequestChoice(QComboBox *combo) const;
    void refillRequestChoices() const;

    void reportMissingConfiguration(const DeviceInfo &info);
    void clearLuaError(const QByteArray &luaStatus);
    void showLuaStatus(const DeviceInfo &info);
    void showLoadedTables(const DeviceInfo &info);
    void showLoadedBlocks(const DeviceInfo &info);

    std::optional<PreparedConfig> _prepareDataForSaving();
    void reportUnacknowledged(const QStringList &blockNames);

    // The value of enable at the last _enableGUI and the tabs current when
    // the interface was last disabled, to return to them afterwards.
    struct EnabledPreviously {
        bool enable = false;
        int mainTab = 0;
        int busTab = 0;
    };
    EnabledPreviously enabledPreviously;

    QString m_connectedTo;
    QString m_startUpError;
    QMutex mutex;  // the bus lock: whoever holds it alone uses the serial line
    std::unique_ptr<Logger> dlgLogger;
    std::unique_ptr<PingThread> pingThread;
    std::unique_ptr<LoadFromDeviceThread> loadThread;
    std::unique_ptr<SaveToDeviceThread> saveThread;
    // The converter's hardware options, from the last load; none when it gave none.
    std::optional<quint32> compat;
    // Set once the current monitor has been stopped: what it sent before
    // stopping may still be queued and no longer describes the line.
    bool m_monitorStopped = false;
};
