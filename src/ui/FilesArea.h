#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ConnectionArea;
class LuaBuildThread;
class RequestTablesArea;
class SettingsOrigin;
class Ui_MainWindow;
class WindowServices;
struct ConfigLoad;
struct LuaBuild;
struct PreparedConfig;
struct ConfigValues;

// The window's configuration files: saving the controls into a ".cfg" file,
// loading one back into them, and exporting the configuration as a YAML
// frame script. None of these touches the serial line.
class FilesArea : public QObject {
    Q_OBJECT
public:
    FilesArea(Ui_MainWindow &ui, WindowServices &services, const ConnectionArea &connection,
              RequestTablesArea &tables, SettingsOrigin &origin);
    ~FilesArea() override;

    // True when saved; false when the user cancelled or the file could not be written.
    bool saveToFile();
    void loadFromFile();
    // Before `what` (translated) replaces or drops unsaved edits: saved to a
    // file or discarded as the user chooses. False when the user cancelled.
    bool settleUnsavedEdits(const QString &what);
    void saveConfIntoYAML();

private:
    // "<DEVEUI>.<suffix>" for a save dialog, empty when no DEVEUI is shown.
    QString suggestedName(const QString &suffix) const;
    ConfigValues shownValues() const;
    void applyLoaded(const ConfigLoad &load);
    void writeFrameScript(const PreparedConfig &prepared, const ConfigValues &values, const QStringList &luaItems);
    void luaDryRunEnded(const PreparedConfig &prepared, const ConfigValues &values, const LuaBuild &build);

    Ui_MainWindow &m_ui;
    WindowServices &m_services;
    const ConnectionArea &m_connection;
    RequestTablesArea &m_tables;
    SettingsOrigin &m_origin;
    // The Lua dry run of an export: a compile, so not on the GUI thread.
    std::unique_ptr<LuaBuildThread> m_luaBuild;
};
