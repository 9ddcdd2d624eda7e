#pragma once

#include "config/ConfigValues.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTime>
#include <QTimer>

class QWidget;
class Ui_MainWindow;
class WindowServices;

// Where the settings on screen come from (a converter's load, a file) and
// whether they have been edited since: shown in the window's title, unsaved
// edits marked "*" (placed by hand: Qt's "[*]" would stand in the title's text). It asks before the settings go to a converter they did
// not come from, and what to do with unsaved edits before they are replaced.
class SettingsOrigin : public QObject {
    Q_OBJECT
public:
    SettingsOrigin(QWidget &window, Ui_MainWindow &ui, WindowServices &services);

    // The controls show what was loaded from the converter named so (its
    // DEVEUI, else its port) on the line opened as lineId.
    void loadedFromConverter(const QString &converter, const QString &devEui, quint64 lineId);
    void loadedFromFile(const QString &path);
    void savedToFile(const QString &path);
    // The settings shown are being written on lineId: the read-back after
    // the converter's restart keeps what they were asked about.
    void writeStarted(quint64 lineId);

    bool edited() const { return m_edited; }

    // Once per origin and converter (or never again for an origin, as the
    // user chooses), before the settings go to a converter that is not the
    // one they were loaded from. True to go on.
    bool confirmWriteTo(const QString &converter, const QString &devEui, quint64 lineId);

    enum class Unsaved { Save, Discard, Cancel };
    // Asks about unsaved edits before `what` (translated) replaces or
    // drops them; Discard without a question when nothing was edited.
    Unsaved askAboutUnsavedEdits(const QString &what);

    // The window is built: what the controls show now is the starting point.
    void startFromShownSettings() { settingsShownAreClean(); }
    // The title in the language installed.
    void retranslate() { showTitle(); }

private:
    enum class Kind { None, Converter, File };
    void watchControls();
    void settingsShownAreClean();
    void compareWithClean();
    void showTitle();
    QString originText() const;

    QWidget &m_window;
    Ui_MainWindow &m_ui;
    WindowServices &m_services;
    QTimer m_changed;  // coalesces the controls' change signals
    Kind m_kind = Kind::None;
    QString m_name;     // the converter's name or the file's path
    QString m_devEui;   // of the converter loaded from; empty when unknown
    QTime m_time;       // of the load
    quint64 m_lineId = 0;
    // What questions are remembered by: the file or load the settings first
    // came from, kept over a write and its read-back.
    QString m_askKey;
    quint64 m_writtenOnLine = 0;
    ConfigValues m_clean;
    bool m_edited = false;
    QSet<QString> m_neverAsk;
    QSet<QString> m_confirmed;
};
