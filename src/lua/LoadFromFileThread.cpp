/*
 * Reads one file on a worker thread while the bus lock is held, and reports the outcome by
 * signals. The bytes are read the same way in both modes; only text mode decodes them and unifies
 * the line ends. A failed read or a failed decoding ends in the same closing message, with the
 * reason in the log.
 */
#include "LoadFromFileThread.h"

#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "link/ConverterSession.h"

#include <QFile>
#include <QTextCodec>

#include <optional>

namespace {

// The bytes as text in the system's encoding with LF line ends; none when
// they are not valid in that encoding.
std::optional<QString> decodedText(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QString text = QTextCodec::codecForLocale()->toUnicode(bytes.constData(), bytes.size(), &state);
    // remainingChars catches a multi-byte character cut off at the end of the file, which does not
    // count as invalid.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
    // Pairs go first: replacing single CRs first would turn CR LF into two line feeds and double
    // each such line break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The whole file; none, with the reason, when it cannot be opened or read.
std::optional<QByteArray> readWhole(const QString &fileName, QString *problem)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // readAll() returns what it got even after an error, so only the error state tells a short
        // read from a whole file.
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    *problem = file.errorString();
    return std::nullopt;
}

} // namespace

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
    const ConverterSession::Scope scope(m_session);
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
    QString problem;
    const std::optional<QByteArray> bytes = readWhole(m_fileName, &problem);
    if (bytes && m_mode == Mode::Binary) {
        loaded(bytes->size());
        emit loadFromFileByteArray(*bytes);
        return;
    }
    const std::optional<QString> text = bytes ? decodedText(*bytes) : std::nullopt;
    if (text) {
        loaded(text->size());
        emit loadFromFile(*text);
        return;
    }
    // Bytes without text mean that reading worked and decoding failed, so readWhole has left no
    // reason to log.
    if (bytes)
        problem = QStringLiteral("not text in the system's encoding");
    print("Could not load file ", m_fileName, ": ", problem);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Could not load file")) + QStringLiteral(" ")
                        + m_fileName + QStringLiteral("!"));
}
