#pragma once

#include "lua/LuaBuildThread.h"
#include "lua/LuaCompiler.h"
#include "lua/SendLuaCodeThread.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;
class WindowServices;

// A script's way to the converter from the window: the build (check and
// compile) on a worker, with a dialog that lets the user abandon a slow
// compile, then the upload. One at a time.
class LuaUpload : public QObject {
    Q_OBJECT
public:
    // Sending alone ends with the converter's restart; before a save the
    // configuration write follows and restarts it once, at its end. Besides
    // the upload's AfterUpload, the purpose decides the operation's steps and
    // what the upload's end leads to.
    enum class Purpose { Send, BeforeSave };

    // A compile that takes longer than this shows the dialog with its Cancel button.
    static constexpr int CANCEL_OFFER_MS = 500;

    LuaUpload(QWidget *window, WindowServices &services);
    ~LuaUpload() override;

    // Nothing happens while another build or upload runs.
    void start(const QString &code, Purpose purpose);
    bool running() const;
    bool uploading() const;
    // Cancels the build, asks the upload to end at its next frame and waits for both.
    void finishForClose();

    // The compiler the window uses instead of the one beside the application.
    static void setCompilerForTests(std::optional<LuaCompilerSetup> setup);
    // The compiler for a build of the window's: the one for tests, if set.
    static LuaCompilerSetup compiler();

signals:
    // After a complete upload for a save: the configuration is to be written now.
    void uploadedBeforeSave();
    // Just before an upload starts, for the journal to follow it.
    void uploadStarted(SendLuaCodeThread *sender);

private:
    void onBuilt(const LuaBuild &build, Purpose purpose);
    void upload(const QList<LuaFrame> &frames, Purpose purpose);

    QWidget *m_window;
    WindowServices &m_services;
    std::unique_ptr<LuaBuildThread> m_buildThread;
    std::unique_ptr<QProgressDialog> m_cancelOffer;
    std::unique_ptr<SendLuaCodeThread> m_sendThread;
    // Until the upload's end has reached this thread: a save's configuration
    // write, started from the upload's last report, has begun by then.
    bool m_uploadRunning = false;
    // From the start of a build until its result is taken: the build's
    // thread ends before its queued result arrives, and a click in between
    // (the second of a double click) would start a second upload.
    bool m_buildPending = false;
};
