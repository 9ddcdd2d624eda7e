/*
 * Puts message boxes, questions and file dialogs before the user and drives the status text,
 * progress bar and log box of the main window. The boxes write their text to the run log first,
 * then either hand it to a test hook or run modally. Progress takes two paths: while an operation
 * runs, setProgress feeds m_operation and the bar is redrawn from its total; otherwise the number
 * goes straight to the bar. An operation leads from beginOperation to completeOperation or
 * abandonOperation, with awaitReload in between when a restart follows. The hooks are one static
 * set, shared by all WindowServices objects.
 */
#include "WindowServices.h"

#include "base/ProtocolTiming.h"
#include "config/OperationSteps.h"
#include "base/ReportingWorker.h"
#include "base/RunLog.h"
#include "ui_mainWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

// How often an open question looks whether it is still asked.
constexpr int QUESTION_WATCH_MS = 100;

// An empty function here means the real box is shown, and an empty fileNames means the real file
// dialog is opened.
struct TestHooks {
    WindowServices::MessageBoxHook messageBox;
    WindowServices::QuestionHook question;
    WindowServices::ChoiceHook choice;
    QStringList fileNames;
    QString lastDialogStart;
};

TestHooks &hooks()
{
    // Built on the first call and kept until the program ends, so a hook set before any window
    // exists is still there when one asks.
    static TestHooks instance;
    return instance;
}

QString titleOf(MessageKind kind)
{
    switch (kind) {
    case ICON_ERROR:
        return QCoreApplication::translate("MainWindow", "Error");
    case ICON_WARNING:
        return QCoreApplication::translate("MainWindow", "Warning");
    // Leaves the switch instead of returning, so a value outside the enum also gets the Info
    // title.
    case ICON_INFO:
        break;
    }
    return QCoreApplication::translate("MainWindow", "Info");
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case ICON_ERROR:
        return QMessageBox::Critical;
    case ICON_WARNING:
        return QMessageBox::Warning;
    case ICON_INFO:
        break;
    }
    return QMessageBox::Information;
}

// nullopt means nothing is queued and the real dialog must open. A queued empty string is an
// answer of its own: the callers treat it as a cancelled dialog.
std::optional<QString> queuedFileName()
{
    if (hooks().fileNames.isEmpty())
        return std::nullopt;
    return hooks().fileNames.takeFirst();
}

} // namespace

// m_interface is given m_session, which is constructed by then only because the header declares it
// first. Members are initialised in the order of declaration, not in the order of this list.
WindowServices::WindowServices(QWidget *window, Ui_MainWindow &ui)
    : m_window(window)
    , m_ui(ui)
    , m_interface(ui, m_session)
    , m_status(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Disconnected")))
{
}

// Passing an empty function brings the real box back, since the callers test whether the hook is
// set.
void WindowServices::setMessageBoxHookForTests(MessageBoxHook hook) { hooks().messageBox = std::move(hook); }
void WindowServices::setQuestionHookForTests(QuestionHook hook) { hooks().question = std::move(hook); }
void WindowServices::setChoiceHookForTests(ChoiceHook hook) { hooks().choice = std::move(hook); }
// Replaces what is left of an earlier queue rather than adding to it.
void WindowServices::queueFileNamesForTests(const QStringList &names) { hooks().fileNames = names; }

void WindowServices::displayMessage(const QString &text, const QString &infoText, MessageKind kind,
                                    const std::optional<QString> &logInfoText)
{
    const QString title = titleOf(kind);
    // value_or falls back to infoText only when no log text was given; one that is given but empty
    // is logged as empty. The hook below still gets the infoText meant for the user.
    print("[", title, "] ", text, ", ", logInfoText.value_or(infoText));
    if (hooks().messageBox) {
        hooks().messageBox(kind, text, infoText);
        return;
    }
    // No parent: the box stands on its own, also while the main window is busy.
    QMessageBox box(iconOf(kind), title, text, QMessageBox::Ok);
    box.setInformativeText(infoText);
    box.exec();
}

void WindowServices::addOperationCheck(QObject *area, std::function<bool()> running)
{
    // The entry stays in the list after its area is destroyed; the QPointer then turns null and
    // operationRunning passes over it.
    m_operationChecks.append({area, std::move(running)});
}

bool WindowServices::operationRunning() const
{
    for (const OperationCheck &check : m_operationChecks) {
        // The area is tested first because the function may use the area it was registered for,
        // and must not be called once that is gone.
        if (check.area && check.running())
            return true;
    }
    return false;
}

bool WindowServices::ask(const QString &text, const QString &infoText, const QString &confirmText, MessageKind kind,
                         const QString &title)
{
    // The empty function at the end means no watch: the box stays open until the user answers.
    return askQuestion(text, infoText, confirmText, kind, title, {});
}

bool WindowServices::askWhile(const std::function<bool()> &stillAsked, const QString &text, const QString &infoText,
                              const QString &confirmText, MessageKind kind)
{
    return askQuestion(text, infoText, confirmText, kind, QString(), stillAsked);
}

// Serves both ask and askWhile. An empty title selects the kind's own, and an empty stillAsked
// leaves the timer unstarted. With a question hook set, stillAsked is not called at all.
bool WindowServices::askQuestion(const QString &text, const QString &infoText, const QString &confirmText,
                                 MessageKind kind, const QString &title, const std::function<bool()> &stillAsked)
{
    const QString boxTitle = title.isEmpty() ? titleOf(kind) : title;
    print("[", boxTitle, "] ", text, ", ", infoText);
    if (hooks().question) {
        const bool confirmed = hooks().question(text);
        print(confirmed ? "Confirmed" : "Cancelled");
        return confirmed;
    }
    QMessageBox box(iconOf(kind), boxTitle, text, QMessageBox::Cancel, m_window);
    box.setInformativeText(infoText);
    QPushButton *confirm = box.addButton(confirmText, QMessageBox::AcceptRole);
    // Enter pressed without looking cancels instead of confirming.
    box.setDefaultButton(QMessageBox::Cancel);
    bool overtaken = false;
    QTimer watch;
    if (stillAsked) {
        // The captures by reference hold because exec() below does not return before the box
        // closes, and the timer, declared last, is destroyed before what the lambda uses.
        QObject::connect(&watch, &QTimer::timeout, &box, [&] {
            if (stillAsked())
                return;
            // Closing through done() would otherwise look like the user's Cancel; the flag is what
            // lets the code after exec() tell them apart.
            overtaken = true;
            box.done(QMessageBox::Cancel);
        });
        watch.start(QUESTION_WATCH_MS);
    }
    box.exec();
    if (overtaken) {
        print("Question closed: what it asked about has ended");
        return true;
    }
    const bool confirmed = box.clickedButton() == confirm;
    print(confirmed ? "Confirmed" : "Cancelled");
    return confirmed;
}

QString WindowServices::lastDialogStartForTests() { return hooks().lastDialogStart; }

namespace {

QMessageBox::ButtonRole roleOf(WindowServices::Answer::Role role)
{
    switch (role) {
    case WindowServices::Answer::Destroy:
        return QMessageBox::DestructiveRole;
    case WindowServices::Answer::Reject:
        return QMessageBox::RejectRole;
    case WindowServices::Answer::Accept:
        break;
    }
    return QMessageBox::AcceptRole;
}

void logReply(const WindowServices::Choice &choice, const WindowServices::Reply &reply)
{
    // The index can be -1 when no answer was clicked, and a hook may return any number. With three
    // answers, 0 to 2 give a text and everything else logs (none).
    const QString answer = reply.answer >= 0 && reply.answer < choice.answers.size()
                               ? choice.answers.at(reply.answer).text
                               : QStringLiteral("(none)");
    print("Answered: ", answer, reply.option ? QStringLiteral(" [") + choice.optionText + QLatin1Char(']') : QString());
}

} // namespace

WindowServices::Reply WindowServices::choose(const Choice &choice)
{
    const QString title = titleOf(choice.kind);
    print("[", title, "] ", choice.text, ", ", choice.infoText);
    if (hooks().choice) {
        const Reply reply = hooks().choice(choice);
        logReply(choice, reply);
        return reply;
    }
    QMessageBox box(iconOf(choice.kind), title, choice.text, QMessageBox::NoButton, m_window);
    box.setInformativeText(choice.infoText);
    // Filled in step with choice.answers, so a button's position here is the index of its answer.
    QList<QAbstractButton *> buttons;
    for (const Answer &answer : choice.answers) {
        QPushButton *button = box.addButton(answer.text, roleOf(answer.role));
        buttons << button;
        // Makes Escape and the window's close button count as this answer. If several answers have
        // the role Reject, the last one is taken.
        if (answer.role == Answer::Reject)
            box.setEscapeButton(button);
    }
    // The list holds only the QPushButtons added above, so the cast down holds.
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton *>(buttons.first()));
    QCheckBox *option = nullptr;
    if (!choice.optionText.isEmpty()) {
        option = new QCheckBox(choice.optionText, &box);
        box.setCheckBox(option);
    }
    box.exec();
    Reply reply;
    // With three answers of which the third rejects, closing the box gives 2. A null clickedButton
    // is not in the list, and indexOf then gives -1.
    reply.answer = buttons.indexOf(box.clickedButton());
    reply.option = option && option->isChecked();
    logReply(choice, reply);
    return reply;
}

QString WindowServices::openFileName(const QString &caption, const QString &filter, FileKind kind)
{
    QString chosen;
    if (!m_picked.isEmpty()) {
        // Takes the path and empties m_picked in one step, so it answers one dialog only. This way
        // neither uses up a queued name nor changes lastDialogStart.
        chosen = std::exchange(m_picked, QString());
    } else {
        const QString start = filehistory::lastFolder(kind);
        hooks().lastDialogStart = start;
        const std::optional<QString> queued = queuedFileName();
        chosen = queued ? *queued : QFileDialog::getOpenFileName(m_window, caption, start, filter);
    }
    // A cancelled dialog leaves the history as it was.
    if (!chosen.isEmpty())
        filehistory::remember(kind, chosen);
    return chosen;
}

QString WindowServices::saveFileName(const QString &caption, const QString &filter, FileKind kind,
                                     const QString &suggestedName)
{
    const QString folder = filehistory::lastFolder(kind);
    // Without a suggested name the dialog starts in the folder, without a known folder at the bare
    // name. With both, "/data" and "a.yaml" become "/data/a.yaml".
    const QString start = suggestedName.isEmpty() ? folder
                          : folder.isEmpty()      ? suggestedName
                                                  : QDir(folder).filePath(suggestedName);
    hooks().lastDialogStart = start;
    const std::optional<QString> queued = queuedFileName();
    const QString chosen = queued ? *queued : QFileDialog::getSaveFileName(m_window, caption, start, filter);
    if (!chosen.isEmpty())
        filehistory::remember(kind, chosen);
    return chosen;
}

// The picked path reaches the button's ordinary click handler through m_picked, so loading from
// the menu and from the dialog run the same code. The connection ends with the button but captures
// this, so the object must outlive the button's menu requests.
void WindowServices::offerRecentFiles(QAbstractButton *button, FileKind kind)
{
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(button, &QWidget::customContextMenuRequested, button, [this, button, kind](const QPoint &at) {
        const QStringList recent = filehistory::recentFiles(kind);
        if (recent.isEmpty() || !button->isEnabled())
            return;
        QMenu menu(button);
        menu.setObjectName(QStringLiteral("recentFilesMenu"));
        // The entry shows the path with the platform's separators; the data keeps it as the
        // history gave it, and that is what is opened.
        for (const QString &path : recent)
            menu.addAction(QDir::toNativeSeparators(path))->setData(path);
        const QAction *picked = menu.exec(button->mapToGlobal(at));
        if (!picked)
            return;
        m_picked = picked->data().toString();
        button->click();
        // If the click did not get as far as openFileName, the path would otherwise still be there
        // and answer a later, ordinary click without a dialog.
        m_picked.clear();
    });
}

void WindowServices::setProgress(int progress, LineWhileRunning line)
{
    // Here the worker's percentage counts for the current step only, so it must not be written to
    // the bar directly.
    if (m_operation.running()) {
        m_operation.stepProgress(progress);
        showOperation(line);
        return;
    }
    m_ui.Progress->setValue(progress);
    // 0 to 99 shows the bar; 100 or a negative number hides it and enables Connect again. At 40,
    // Connect stays enabled only with LineSwitchable.
    const bool running = progress >= 0 && progress < 100;
    m_ui.Progress->setVisible(running);
    m_ui.pbConnect->setEnabled(!running || line == LineSwitchable);
}

void WindowServices::beginOperation(const QList<OperationProgress::Step> &steps)
{
    // A new number makes the timer of an earlier awaitReload recognise that its operation is over.
    ++m_operationNumber;
    m_pendingSummary.reset();
    clearOperationResult();
    m_operation.begin(steps);
    showOperation(LineLocked);
}

void WindowServices::showOperation(LineWhileRunning line)
{
    m_ui.Progress->setValue(m_operation.percent());
    const std::optional<qint64> left = m_operation.remainingMs();
    // Qt replaces %p with the percentage, and the second percent sign is shown as it stands.
    // Without an estimate only the percentage appears.
    m_ui.Progress->setFormat(left ? QStringLiteral("%p% \u00b7 ") + timeLeftText(*left, QLocale()).translated()
                                  : QStringLiteral("%p%"));
    m_ui.Progress->setVisible(true);
    m_ui.pbConnect->setEnabled(line == LineSwitchable);
}

void WindowServices::hideBar()
{
    // The format stays with the bar, so the last time left would show up again in progress outside
    // an operation.
    m_ui.Progress->setFormat(QStringLiteral("%p%"));
    m_ui.Progress->setVisible(false);
    m_ui.pbConnect->setEnabled(true);
}

void WindowServices::completeOperation(const UiText &summary)
{
    if (!m_operation.running())
        return;
    // A summary kept by awaitReload goes before the one passed in: the user reads about the save
    // and its duration, not about the load that followed.
    const UiText result = m_pendingSummary ? *m_pendingSummary
                                           : summary.arg(durationText(m_operation.elapsedMs(), QLocale()));
    m_pendingSummary.reset();
    // Ended before setStatusLabel below, which passes the text on to m_operation as a step status.
    m_operation.end(true);
    m_ui.Progress->setValue(100);
    hideBar();
    setStatusLabel(result);
    m_result = result;
    m_ui.lblOperationResult->setText(result.translated());
    m_ui.lblOperationResult->show();
}

void WindowServices::awaitReload(const UiText &summary)
{
    if (!m_operation.running())
        return;
    // The duration is fixed now, so the time spent waiting and loading is not counted in it.
    m_pendingSummary = summary.arg(durationText(m_operation.elapsedMs(), QLocale()));
    // No worker holds the line until the load: Disconnect ends the wait.
    m_ui.pbConnect->setEnabled(true);
    const int number = m_operationNumber;
    // If operation 3 waits and operation 4 has begun when the timer fires, the numbers differ and
    // nothing happens. With m_window as context, the call is dropped once the window is destroyed.
    QTimer::singleShot(timing::scaled(timing::RELOAD_AFTER_RESTART_WAIT_MS), m_window, [this, number] {
        if (number == m_operationNumber && awaitingReload()) {
            print("The restarted converter was not loaded again in time");
            // The empty summary is not shown: awaitingReload has just confirmed that a pending one
            // exists, and that is used.
            completeOperation(UiText());
        }
    });
}

bool WindowServices::awaitingReload() const
{
    // Turns false as soon as the operation leaves the restart step, so the timer does not cut
    // short a load that has already begun.
    return m_operation.running() && m_pendingSummary && m_operation.stepKey() == operationsteps::RESTART;
}

void WindowServices::clearOperationResult()
{
    // Emptied along with the label, or retranslateStatus would write the old result back into it.
    m_result = UiText();
    m_ui.lblOperationResult->clear();
    m_ui.lblOperationResult->hide();
}

void WindowServices::abandonOperation()
{
    if (!m_operation.running())
        return;
    // Dropped so that the unfinished operation's summary cannot be announced later. The status
    // text is left to the caller.
    m_pendingSummary.reset();
    m_operation.end(false);
    print("Operation ended at ", QString::number(m_operation.percent()), " % after ",
          durationText(m_operation.elapsedMs()));
    hideBar();
}

// The monitor repeats its status with every answer: log a text once until another comes between.
void WindowServices::setStatusLabel(const QString &msg)
{
    // Plain text has no translation to follow, so after a change of language it is shown again
    // unchanged.
    m_status = UiText::plain(msg);
    if (msg != m_loggedStatus) {
        print(QStringLiteral("Status: ") + msg);
        m_loggedStatus = msg;
    }
    m_ui.lblStatus->setText(msg);
}

void WindowServices::setStatusLabel(const UiText &msg)
{
    m_operation.stepStatus(msg);
    setStatusLabel(msg.translated());
    // Must come last: the overload called above has just set m_status to the plain translated
    // text, which would no longer follow a change of language.
    m_status = msg;
}

// Not a new status: the run log gets it when it is next sent, in the new language.
void WindowServices::retranslateStatus()
{
    m_ui.lblStatus->setText(m_status.translated());
    if (!m_result.isEmpty())
        m_ui.lblOperationResult->setText(m_result.translated());
}

// Queued calls run on the thread context belongs to, so context must live on the GUI thread. The
// lambdas also capture this, which context does not guard: the object must outlive the
// connections. The value of line holds for all progress this worker reports.
void WindowServices::showReports(QObject *context, ReportingWorker *worker, LineWhileRunning line)
{
    QObject::connect(worker, &ReportingWorker::enableGUI, context,
                     [this](bool enable, bool luaEnabled) { m_interface.enableGUI(enable, luaEnabled); },
                     Qt::QueuedConnection);
    QObject::connect(worker, &ReportingWorker::setStatusLabel, context,
                     [this](const UiText &text) { setStatusLabel(text); }, Qt::QueuedConnection);
    QObject::connect(worker, &ReportingWorker::setProgress, context,
                     [this, line](int percent) { setProgress(percent, line); }, Qt::QueuedConnection);
}

void WindowServices::appendLog(const QString &text, bool hide)
{
    // Hiding wins over the text, which is then not added; what the box already holds is kept. An
    // empty text changes nothing, not even whether the box is visible.
    if (hide) {
        m_ui.teAboutLog->hide();
        m_ui.lAboutLog->hide();
        return;
    }
    if (text.isEmpty())
        return;
    m_ui.teAboutLog->show();
    m_ui.teAboutLog->ensureCursorVisible();
    m_ui.lAboutLog->show();
    // The line break goes in front, so the log does not end in an empty line.
    m_ui.teAboutLog->insertPlainText(QLatin1Char('\n') + text);
}
