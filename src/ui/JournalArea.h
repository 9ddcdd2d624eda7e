#pragma once

#include "journal/Journal.h"
#include "journal/JournalService.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ConnectionArea;
class DeviceConfigArea;
class LoadFromDeviceThread;
class QPushButton;
class SaveToDeviceThread;
class SendFirmwareThread;
class SendLuaCodeThread;
class Ui_MainWindow;
class WindowServices;

// The provisioning journal in the window: stores the records of the
// window's operations off the GUI thread, and the Device info tab's
// "History" button lists the loaded converter's records. Right-click on
// the button changes the journal's URL, a stored setting.
class JournalArea : public QObject {
    Q_OBJECT
public:
    JournalArea(Ui_MainWindow &ui, WindowServices &services, const ConnectionArea &connection,
                const DeviceConfigArea &deviceConfig);

    // Each follows its worker from just before its start to its end and
    // stores its record then.
    void followLoad(LoadFromDeviceThread *reader);
    void followWrite(SaveToDeviceThread *writer, const QString &backupPath);
    void followFlash(SendFirmwareThread *flasher);
    void followLuaUpload(SendLuaCodeThread *sender);

    void append(const JournalRecord &record);
    void showHistory();
    void retranslate();

    // The journal the window uses now: the setting, or journal.sqlite beside "log".
    static JournalPlace place();

    using UrlInputHook = std::function<std::optional<QString>()>;
    static void setUrlInputHookForTests(UrlInputHook hook);

private:
    // A record of the loaded converter on the connected port.
    JournalRecord startRecord(const QString &operation) const;
    void changeUrl();
    std::optional<QString> askUrl();
    JournalService &service();
    void reportAppend(const JournalAppend &result);
    void showRecords(const QList<JournalRecord> &records, const QString &error);

    Ui_MainWindow &m_ui;
    WindowServices &m_services;
    const ConnectionArea &m_connection;
    const DeviceConfigArea &m_deviceConfig;
    QPushButton *m_history;
    QString m_historyDevEui;
    std::unique_ptr<JournalService> m_journal;
};
