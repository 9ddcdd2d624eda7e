#pragma once

#include "LuaUpload.h"
#include "lua/LuaSyntaxCheck.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class LoadFromFileThread;
class LuaLiveCheck;
class QLabel;
class QWidget;
class SendLuaCodeThread;
class Ui_MainWindow;
class WindowServices;

// The Scripts page of the Lua tab: the script list, loading and saving
// script files, the live check of the editor's text, and sending the script
// to the converter, alone or ahead of a configuration write.
class LuaArea : public QObject {
    Q_OBJECT
public:
    LuaArea(QWidget *window, Ui_MainWindow &ui, WindowServices &services);
    ~LuaArea() override;

    void listAllLuaScripts();
    void cbUseLua_changed();
    void teLuaCode_textChanged();
    void teLuaCmd_textChanged();
    void pbSaveLua_clicked();
    void pbLoadLua_clicked(bool showDlg);
    void fillLuaCode(const QString &text);
    void checkAndSendLuaCode();
    // Save To Device with Lua in use: the script goes first, without a restart.
    void uploadBeforeSave();

    bool uploadInProgress() const { return m_upload.uploading(); }
    void finishForClose();

signals:
    // The script is stored: the configuration write is to follow.
    void uploadedBeforeSave();
    void uploadStarted(SendLuaCodeThread *sender);

private:
    void showFindings(const QList<LuaFinding> &findings);
    void loadScriptFile(const QString &fileName);

    Ui_MainWindow &m_ui;
    WindowServices &m_services;
    QMap<QString, QString> m_luaScripts;  // display name -> path
    LuaLiveCheck *m_liveCheck;            // owned by the editor's document
    QLabel *m_findings;                   // owned by the Scripts page
    std::unique_ptr<LoadFromFileThread> m_loader;
    LuaUpload m_upload;
};
