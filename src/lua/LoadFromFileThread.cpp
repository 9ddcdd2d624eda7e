#include "LoadFromFileThread.h"

#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "files/WholeFileRead.h"
#include "link/ConverterSession.h"

LoadFromFileThread::LoadFromFileThread(ConverterSession &session, QString fileName, Mode mode, QObject *parent)
    : ReportingWorker(parent)
    , m_session(session)
    , m_fileName(std::move(fileName))
    , m_mode(mode)
{
    print("Creating LoadFromFileThread");
}

LoadFromFileThread::~LoadFromFileThread()
{
    print("Deleting LoadFromFileThread");
    // The run uses this object's members, so it must have ended before they are destroyed.
    waitForEnd();
}

void LoadFromFileThread::work()
{
    const runlog::BranchScope logScope(m_session.runLog());
    const BusLockHold hold(m_session.busLock(), [this] {
        emit enableGUI(true);
        emit setProgress(100);
    });
    if (!hold.held())
        return;
    emit enableGUI(false);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Loading file")) + QStringLiteral(" ")
                        + m_fileName + QStringLiteral("..."));
    emit setProgress(0);

    const auto loaded = [this](int length) {
        emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "File loaded successfully"))
                            + QStringLiteral(" (%1 B)").arg(length));
    };
    if (m_mode == Mode::Binary) {
        const Result<QByteArray> bytes = readFirmwareFile(m_fileName);
        if (!bytes) {
            emit setStatusLabel(bytes.failure().text);
            return;
        }
        loaded(bytes->size());
        emit loadFromFileByteArray(*bytes);
        return;
    }
    const Result<QString> text = readScriptFile(m_fileName);
    if (!text) {
        emit setStatusLabel(text.failure().text);
        return;
    }
    loaded(text->size());
    emit loadFromFile(*text);
}
