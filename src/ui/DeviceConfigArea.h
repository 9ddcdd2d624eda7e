#pragma once

#include "base/UiText.h"
#include "config/DeviceInfo.h"
#include "files/ConfigBackup.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ConnectionArea;
class IdentityReadThread;
class LoadFromDeviceThread;
class LuaStatusWriteThread;
class RequestTablesArea;
class SaveToDeviceThread;
class SettingsOrigin;
class Ui_MainWindow;
class WindowServices;
struct PreparedConfig;

// Loading the converter's identity and configuration into the controls and
// writing the controls' configuration back. One operation at a time: a click
// while any operation of the window runs starts nothing.
class DeviceConfigArea : public QObject {
    Q_OBJECT
public:
    DeviceConfigArea(Ui_MainWindow &ui, WindowServices &services, const ConnectionArea &connection,
                     RequestTablesArea &tables, SettingsOrigin &origin);
    ~DeviceConfigArea() override;

    void pbLoadDevice_clicked();
    // A connect that loads nothing: the identity fields show the converter connected.
    void readIdentity();
    void setDeviceIds(const QByteArray &identity);
    void setLoadedDeviceInfo(const DeviceInfo &info);
    void pbSaveDevice_clicked();
    void saveDataToDevice();

    bool writeInProgress() const;
    // Asks a running load or write to end at its next frame; returns at once.
    void stopRunning();
    // Stops every worker and waits for its end, about one exchange (window close).
    void finishForClose();
    // The line was closed: what was loaded, hardware options and identity
    // included, says nothing about the next converter.
    void forgetLoadedSnapshot();

    // The converter's hardware options, from the last load; none when it gave none.
    std::optional<quint32> compat() const { return m_compat; }
    // What the last load since connecting read; none before one.
    const std::optional<LoadedSnapshot> &loadedSnapshot() const { return m_loaded; }

signals:
    // Save To Device with Lua in use: the script is to be uploaded first;
    // saveDataToDevice follows once it is stored.
    void luaUploadRequested();
    // Just before a load or write starts, for the journal to follow it.
    void loadStarted(LoadFromDeviceThread *reader);
    void writeStarted(SaveToDeviceThread *writer, const QString &backupPath);

private:
    bool busy() const;
    std::optional<PreparedConfig> prepareDataForSaving();
    void reportLoadFailure(const UiText &reason);
    void reportMissingConfiguration(const DeviceInfo &info);
    void clearLuaError(const QByteArray &luaStatus);
    void showLoadedValues(const DeviceInfo &info);
    bool backUpLoadedConfiguration();
    void startBackupLoad();
    void backupLoaded(const DeviceInfo &info);
    void continueSave();
    void startWriter(const PreparedConfig &prepared);
    void awaitReload();
    // The connected converter as the user knows it: its DEVEUI, else its port.
    QString connectedConverter() const;
    QString connectedDevEui() const;
    quint64 lineId() const;

    Ui_MainWindow &m_ui;
    WindowServices &m_services;
    const ConnectionArea &m_connection;
    RequestTablesArea &m_tables;
    SettingsOrigin &m_origin;
    std::unique_ptr<LoadFromDeviceThread> m_loadThread;
    std::unique_ptr<IdentityReadThread> m_identityThread;
    std::unique_ptr<SaveToDeviceThread> m_saveThread;
    std::unique_ptr<LuaStatusWriteThread> m_luaStatusThread;
    std::optional<quint32> m_compat;
    // What the converter held at the last load since connecting: backed up
    // before a save replaces it.
    std::optional<LoadedSnapshot> m_loaded;
    QString m_backupPath;  // of the save under way; empty when none was written
    QByteArray m_loadedIdentity;
    // Of the converter on the line now, from its identity read or load; empty
    // before one and after a disconnect.
    QByteArray m_connectedIdentity;
    // The load under way is a save's, for the backup: nothing reaches the controls.
    bool m_loadForBackup = false;
    // The window asked the running load to end: its end is no failure to report.
    bool m_loadStopRequested = false;
};
