#pragma once

#include "lua/InteractiveModeThread.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QEvent;
class Ui_MainWindow;
class WindowServices;

// The Interactive console page of the Lua tab: the toggle, the console pane
// whose keys go straight to the converter, and the pane of code chunks.
class LuaConsoleArea : public QObject {
    Q_OBJECT
public:
    LuaConsoleArea(Ui_MainWindow &ui, WindowServices &services);
    ~LuaConsoleArea() override;

    void pbInteractiveMode_clicked();
    void pbInteractiveModeClear_clicked();
    // Without a text, the chunk in the code pane is sent.
    void pbSendLuaCmds_clicked(const QString &text = QString());
    void interactiveModeReceive(const QString &text);
    // Leaves the console as the toggle does, if it runs (line closed, window closed).
    void leaveConsole();
    // The toggle's text for the console's state, in the language now installed.
    void refreshToggleText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Lines the console pane keeps; older ones leave it.
    static constexpr int PANE_LINES = 10000;

private:
    bool consoleRunning() const;
    void showReceived();

    Ui_MainWindow &m_ui;
    WindowServices &m_services;
    InteractiveModeThread m_console;
    // What arrived since the pane was last updated: it is updated once a frame.
    QString m_received;
    QTimer m_showTimer;
};
