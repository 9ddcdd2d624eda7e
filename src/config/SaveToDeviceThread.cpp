/*
 * Sends a prepared configuration to the converter frame by frame and then restarts it. work holds
 * the bus lock, takes the ordered blocks from writeSequence and passes each payload to sendAcked,
 * ending at the first one that is not acknowledged. An end inside the loop turns the current
 * block's index into a WriteOutcome for reportNotWritten; a failure, unlike a stop, also emits
 * saveFailed. The restart is reached only once every payload was acknowledged.
 */
#include "SaveToDeviceThread.h"

#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "link/ConverterSession.h"
#include "link/FrameExchange.h"

SaveToDeviceThread::SaveToDeviceThread(ConverterSession &session, PreparedConfig configuration, QObject *parent)
    : ReportingWorker(parent)
    , m_session(session)
    , m_configuration(std::move(configuration))
{
    // Queued signal connections can carry a WriteOutcome only once its type is registered, under
    // the name the signals use.
    qRegisterMetaType<WriteOutcome>("WriteOutcome");
    print("Creating SaveToDeviceThread");
}

SaveToDeviceThread::~SaveToDeviceThread()
{
    print("Deleting SaveToDeviceThread");
    // The wait belongs in this destructor: m_configuration is destroyed right after its body, and
    // work still reads it.
    waitForEnd();
}

void SaveToDeviceThread::work()
{
    const runlog::BranchScope logScope(m_session.runLog());
    // A local of work, so the hold lasts through the writing and the restart and ends on every
    // return path.
    const BusLockHold hold(m_session.busLock(), [this] {
        emit setProgress(100);
        emit enableGUI(true);
    });
    // Without the lock nothing was sent, so neither notWritten nor saveFailed is emitted.
    if (!hold.held())
        return;
    emit setProgress(0);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Saving")));
    emit enableGUI(false);
    emit setProgress(10);

    // The session's flags are read once here, so a change during the save does not alter the
    // sequence being sent.
    const QList<BlockWrite> sequence =
        writeSequence(m_configuration, m_session.busVariant.load(), m_session.useOnlyLua.load(),
                      m_session.isNBIoT.load());
    for (int b = 0; b < sequence.size(); ++b) {
        const BlockWrite &block = sequence.at(b);
        for (const QByteArray &payload : block.payloads) {
            // Asked before every payload, not just every block. A stop in the middle of block b
            // therefore leaves it partly sent, and the index b makes the outcome list it as not
            // written.
            if (isStopRequested()) {
                reportNotWritten(QStringLiteral("Write stopped"), writeOutcome(sequence, b, false));
                return;
            }
            const Result<void> acked = sendAcked(m_session, block.entry, payload);
            if (acked)
                continue;
            // A stop gives up the frame's attempts: not the converter's failure.
            if (acked.kind() == Failure::Kind::Stopped) {
                reportNotWritten(QStringLiteral("Write stopped"), writeOutcome(sequence, b, false));
                return;
            }
            // Every attempt went unanswered: the converter (or the line) is
            // gone, and each further frame would cost as many attempts.
            // Nothing more reaches it, nor restarts it.
            const bool lost = acked.kind() == Failure::Kind::LineLost;
            const WriteOutcome outcome = writeOutcome(sequence, b, lost);
            reportNotWritten(lost ? QStringLiteral("Serial line lost") : QStringLiteral("No answer from the converter"),
                             outcome);
            if (lost) {
                emit saveFailed(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "UART disconnected!")), outcome);
                return;
            }
            emit saveFailed(UiText::tr(QT_TRANSLATE_NOOP("MainWindow",
                                                         "The converter did not acknowledge \"%1\" and answers no "
                                                         "more; it was not restarted."))
                                .arg(block.entry.name),
                            outcome);
            return;
        }
        // Progress moves only when all payloads of the block are acknowledged.
        emit setProgress(block.progress);
    }
    const RestartEnd restart = restartBoard(m_session, [this](const UiText &text) { emit setStatusLabel(text); },
                                            [this](int percent) { emit setProgress(percent); });
    // Set before the line is checked, so that it also happens when the restart lost the line.
    if (restart.reloadDue)
        m_session.firstRun = true;
    if (!restart.line) {
        print("Every block written; the line was lost during the restart");
        // With sequence.size() as the index no block counts as left, so notWritten is not emitted
        // here.
        emit saveFailed(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "UART disconnected!")),
                        writeOutcome(sequence, sequence.size(), true));
    }
}

// The reason goes to the run log only; the status label shows the same text for a stop and a
// failure. Returning from work is left to the caller.
void SaveToDeviceThread::reportNotWritten(const QString &why, const WriteOutcome &outcome)
{
    print(why, "; ", notWrittenText(outcome), "; the converter was not restarted");
    emit notWritten(outcome);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Configuration not saved completely!")));
}
