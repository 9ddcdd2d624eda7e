/*
 * Turns a script into frames on a build thread and sends them to the converter on a second thread.
 * Control goes from start through onBuilt to upload, each worker reporting back by queued signals,
 * so the state here is touched on the GUI thread alone. The purpose given to start travels along
 * and decides what follows the sending: a restart and reload, or uploadedBeforeSave for the
 * configuration write. Two flags, one for the build and one for the sending, tell whether a
 * further start is accepted.
 */
#include "LuaUpload.h"

#include "WindowServices.h"
#include "base/RunLog.h"
#include "config/OperationSteps.h"
#include "link/ConverterSession.h"
#include "link/SerialLine.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

std::optional<LuaCompilerSetup> &compilerForTests()
{
    static std::optional<LuaCompilerSetup> setup;
    return setup;
}

} // namespace

LuaUpload::LuaUpload(QWidget *window, WindowServices &services)
    : m_window(window)
    , m_services(services)
{
    // Queued signals store copies of their arguments, which Qt can do only for types registered
    // with it.
    qRegisterMetaType<UiText>("UiText");
    qRegisterMetaType<LuaBuild>("LuaBuild");
}

LuaUpload::~LuaUpload() { finishForClose(); }

void LuaUpload::setCompilerForTests(std::optional<LuaCompilerSetup> setup) { compilerForTests() = std::move(setup); }

// Uses flags instead of asking the threads: m_buildPending stays set until the queued result is
// handled, so no second start slips in between the build thread's end and onBuilt.
bool LuaUpload::running() const { return m_buildPending || uploading(); }

bool LuaUpload::uploading() const { return m_uploadRunning; }

// Looked up anew for each upload, unless a test has set one.
LuaCompilerSetup LuaUpload::compiler()
{
    return compilerForTests() ? *compilerForTests() : LuaCompilerSetup::find();
}

void LuaUpload::finishForClose()
{
    // Both threads are asked to stop before either object is destroyed, so they can wind down side
    // by side.
    if (m_buildThread)
        m_buildThread->requestStop();
    if (m_sendThread)
        m_sendThread->requestStop();
    m_cancelOffer.reset();
    m_buildThread.reset();
    m_sendThread.reset();
    // Cleared by hand, as closing does not wait for onBuilt or workEnded to do it.
    m_buildPending = false;
    m_uploadRunning = false;
}

// A compile or upload in progress refuses both purposes; some other operation refuses only a plain
// send.
void LuaUpload::start(const QString &code, Purpose purpose)
{
    // Before a save the configuration area has checked already and waits for this upload.
    if (running() || (purpose == Purpose::Send && m_services.operationRunning())) {
        print("Lua upload not started: another operation is running");
        return;
    }
    // Before a save the script is the save's first step.
    m_services.abandonOperation();
    m_services.beginOperation(purpose == Purpose::Send ? operationsteps::luaUploadWithReload()
                                                       : operationsteps::saveWithReload(true));
    // The builder works on its own copy of the text and radio type, so later edits do not reach
    // the script being sent.
    LuaBuildInput input;
    input.code = code;
    input.isNBIoT = m_services.session().isNBIoT.load();
    input.compiler = compiler();

    m_buildPending = true;
    m_buildThread = std::make_unique<LuaBuildThread>(input);
    LuaBuildThread *builder = m_buildThread.get();
    m_services.showReports(this, builder);
    // The built signal does not carry the purpose, so the lambda hands it on.
    connect(builder, &LuaBuildThread::built, this,
            [this, purpose](const LuaBuild &build) { onBuilt(build, purpose); }, Qt::QueuedConnection);

    // The window stays responsive while the compiler runs; the dialog keeps
    // other clicks off meanwhile and lets the user give up on the compile.
    m_cancelOffer = std::make_unique<QProgressDialog>(
        QCoreApplication::translate("MainWindow", "Compiling Lua code..."),
        QCoreApplication::translate("MainWindow", "Cancel"), 0, 0, m_window);
    // Minimum and maximum are both 0, which makes the bar a busy indicator, as no progress is
    // known for a compile.
    m_cancelOffer->setWindowModality(Qt::WindowModal);
    m_cancelOffer->setMinimumDuration(CANCEL_OFFER_MS);
    m_cancelOffer->setValue(0);
    // Cancelling only asks the builder to stop. The dialog, the flag and the operation are cleaned
    // up in onBuilt, which then finds build.cancelled set.
    connect(m_cancelOffer.get(), &QProgressDialog::canceled, builder, [builder] {
        print("Lua compile cancelled by the user");
        builder->requestStop();
    });
    builder->start();
}

void LuaUpload::onBuilt(const LuaBuild &build, Purpose purpose)
{
    m_buildPending = false;
    // Removed first, so that the modal dialog no longer blocks the window during the upload or
    // under a message box.
    m_cancelOffer.reset();
    if (build.succeeded()) {
        upload(build.frames, purpose);
        return;
    }
    // Ends the operation that start began, for a cancelled build as well as a refused one.
    m_services.abandonOperation();
    if (purpose == Purpose::BeforeSave)
        print("Empty lua frames!");
    if (build.cancelled) {
        m_services.setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Compiling cancelled")));
        return;
    }
    // A build that neither succeeded nor was cancelled must carry a refusal, since it is
    // dereferenced here unchecked.
    m_services.displayMessage(build.refusal->text.translated(), build.refusal->detail.translated(), ICON_ERROR);
}

void LuaUpload::upload(const QList<LuaFrame> &frames, Purpose purpose)
{
    const bool beforeSave = purpose == Purpose::BeforeSave;
    // Before a save the converter is not restarted, because the configuration write is still to
    // come.
    m_sendThread = std::make_unique<SendLuaCodeThread>(m_services.session(), frames,
                                                       beforeSave ? AfterUpload::NoRestart : AfterUpload::Restart);
    SendLuaCodeThread *sender = m_sendThread.get();
    m_services.showReports(this, sender);
    // A lost line is said here, in the one box: the disconnect that follows shows none of its own.
    connect(sender, &SendLuaCodeThread::sendingFailed, this, [this](const Failure &failure) {
        m_services.abandonOperation();
        const std::shared_ptr<SerialLine> line = m_services.session().serialLine();
        QString detail = failure.detail.translated();
        if (line && line->isLost()) {
            m_services.noteLineLossShown();
            detail = QCoreApplication::translate("MainWindow", "The serial line was lost.") + QLatin1Char('\n')
                     + detail;
        }
        m_services.displayMessage(failure.text.translated(), detail, ICON_ERROR);
    }, Qt::QueuedConnection);
    // The signal is passed straight on and the operation stays open, so the save continues it.
    if (beforeSave)
        connect(sender, &SendLuaCodeThread::sendingDone, this, &LuaUpload::uploadedBeforeSave, Qt::QueuedConnection);
    else
        connect(sender, &SendLuaCodeThread::sendingDone, this, [this] {
            m_services.awaitReload(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Lua script written in %1")));
        }, Qt::QueuedConnection);
    // Stopped or failed: the bar ends, unless the save's write has taken it over.
    connect(sender, &WorkerThread::workEnded, this, [this] {
        // Cleared at the thread's end and not at sendingDone, so running() holds until the sender
        // has finished its work.
        m_uploadRunning = false;
        if (m_services.operationStep() == operationsteps::LUA)
            m_services.abandonOperation();
    }, Qt::QueuedConnection);
    // Set before the signal, so a slot of uploadStarted that asks uploading() already gets true.
    m_uploadRunning = true;
    emit uploadStarted(sender);
    sender->start(beforeSave ? QThread::HighestPriority : QThread::InheritPriority);
}
