#pragma once

#include "FileHistory.h"

#include "InterfaceState.h"
#include "base/OperationProgress.h"
#include "base/UiText.h"
#include "link/ConverterSession.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QObject;
class ReportingWorker;
class QWidget;
class Ui_MainWindow;

enum MessageKind { ICON_INFO, ICON_ERROR, ICON_WARNING };

// What the areas of the main window share: message boxes and questions,
// file dialogs, the status text and progress bar, the interface state and
// the session of the converter the window talks to. Everything here runs on
// the GUI thread.
//
// Tests replace the modal parts through hooks: message boxes are recorded
// (the run-log line is written either way), questions get a scripted answer,
// file dialogs take the next file name from a queue.
class WindowServices {
public:
    WindowServices(QWidget *window, Ui_MainWindow &ui);

    // The window's converter: its line, bus lock, monitor and what is known about it.
    ConverterSession &session() { return m_session; }
    InterfaceState &interface() { return m_interface; }

    // One operation of the window at a time: each area adds the check of its
    // own operations (for as long as the area lives), and none starts one
    // while any check says running.
    void addOperationCheck(QObject *area, std::function<bool()> running);
    bool operationRunning() const;

    // A modal message box with its run-log line. logInfoText is what the run
    // log gets in place of infoText, for texts that must not be logged as shown.
    void displayMessage(const QString &text, const QString &infoText, MessageKind kind = ICON_INFO,
                        const std::optional<QString> &logInfoText = std::nullopt);
    // A question with a confirming button and Cancel; true when confirmed.
    // The title is the kind's unless given.
    bool ask(const QString &text, const QString &infoText, const QString &confirmText, MessageKind kind,
             const QString &title = QString());
    // A question about something that may end while it is open: once
    // stillAsked() turns false the box closes by itself, as confirmed.
    bool askWhile(const std::function<bool()> &stillAsked, const QString &text, const QString &infoText,
                  const QString &confirmText, MessageKind kind);

    // A question with several answers and, when optionText is given, a check
    // box under it. The first answer is the default button; an answer of
    // the role Reject is also what closing the box gives.
    struct Answer {
        enum Role { Accept, Destroy, Reject };
        QString text;
        Role role = Accept;
    };
    struct Choice {
        QString text;
        QString infoText;
        QList<Answer> answers;
        QString optionText;
        MessageKind kind = ICON_WARNING;
    };
    struct Reply {
        int answer = -1;  // index into the answers; -1 when closed without one and none rejects
        bool option = false;
    };
    Reply choose(const Choice &choice);

    // The chosen file, or empty when the user cancelled. The dialog starts in
    // the folder of the last file of that kind; a save proposes suggestedName
    // there. The choice is remembered (FileHistory).
    QString openFileName(const QString &caption, const QString &filter, FileKind kind);
    QString saveFileName(const QString &caption, const QString &filter, FileKind kind,
                         const QString &suggestedName = QString());
    // Right-click on a load button offers the recent files of its kind; the
    // one picked is what the button's next open dialog returns, without asking.
    void offerRecentFiles(QAbstractButton *button, FileKind kind);
    // Where the last dialog started (the folder, with the proposed name for a save).
    static QString lastDialogStartForTests();

    // While an operation runs the line is not to be switched under it,
    // except where the operation ends cleanly on a disconnect.
    enum LineWhileRunning { LineLocked, LineSwitchable };
    // A worker's progress. Within an operation begun below it is its step's,
    // and the bar shows the whole operation's.
    void setProgress(int progress, LineWhileRunning line = LineLocked);

    // An operation of several steps, perhaps of several workers (a save,
    // the restart and the load that follows it), shown as one bar from 0 to
    // 100 that never goes back, with the time left once it runs for more
    // than five seconds. Statuses the workers send may begin its steps.
    void beginOperation(const QList<OperationProgress::Step> &steps);
    bool operationShown() const { return m_operation.running(); }
    QString operationStep() const { return m_operation.stepKey(); }
    void enterStep(const QString &key) { m_operation.enter(key); }
    // The operation is done: the bar ends, and the status, and beside the
    // bar until the next operation or disconnect, says what was done and in
    // how long (the duration fills the summary's last %n).
    void completeOperation(const UiText &summary);
    // Its own work is done and ended in the converter's restart, after which
    // the window loads the converter again: the summary, with the duration so
    // far, is what the end of that load (going on with this bar) will say.
    // A converter that is not loaded again within a while ends it.
    void awaitReload(const UiText &summary);
    bool awaitingReload() const;
    // The line was closed: the result shown was another converter's.
    void clearOperationResult();
    // It ended otherwise (failed, stopped): the bar ends where it was.
    void abandonOperation();
    void setStatusLabel(const QString &msg);
    // A status text that follows a change of language while it shows.
    void setStatusLabel(const UiText &msg);
    // Shows the status text again in the language now installed (the form's
    // retranslation has put back its own text).
    void retranslateStatus();
    void appendLog(const QString &text, bool hide);
    // Shows what a worker reports (interface, status text, progress) while
    // context lives. Queued: the worker emits on its own thread.
    void showReports(QObject *context, ReportingWorker *worker, LineWhileRunning line = LineLocked);

    // A box has told the user that the line was lost (a save's failure):
    // the disconnect that follows shows no box of its own. Until the next connect.
    void noteLineLossShown() { m_lineLossShown = true; }
    bool lineLossShown() const { return m_lineLossShown; }
    void clearLineLossShown() { m_lineLossShown = false; }

    using MessageBoxHook = std::function<void(MessageKind kind, const QString &text, const QString &infoText)>;
    using QuestionHook = std::function<bool(const QString &text)>;
    static void setMessageBoxHookForTests(MessageBoxHook hook);
    static void setQuestionHookForTests(QuestionHook hook);
    using ChoiceHook = std::function<Reply(const Choice &choice)>;
    static void setChoiceHookForTests(ChoiceHook hook);
    // Each file dialog takes the first queued name instead of asking.
    static void queueFileNamesForTests(const QStringList &names);

private:
    bool askQuestion(const QString &text, const QString &infoText, const QString &confirmText, MessageKind kind,
                     const QString &title, const std::function<bool()> &stillAsked);

    struct OperationCheck {
        QPointer<QObject> area;
        std::function<bool()> running;
    };

    QWidget *m_window;
    // A recent file picked from a load button's menu, for its next dialog.
    QString m_picked;
    Ui_MainWindow &m_ui;
    ConverterSession m_session;
    InterfaceState m_interface;
    void showOperation(LineWhileRunning line);
    void hideBar();

    OperationProgress m_operation;
    int m_operationNumber = 0;
    std::optional<UiText> m_pendingSummary;
    UiText m_result;
    UiText m_status;
    QString m_loggedStatus;  // the status text last written to the run log
    QList<OperationCheck> m_operationChecks;
    bool m_lineLossShown = false;
};
