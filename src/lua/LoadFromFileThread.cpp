#include "LoadFromFileThread.h"

#include "base/BusLockHold.h"
#include "base/RunLog.h"
#include "link/ConverterSession.h"

#include <QFile>
#include <QTextCodec>

#include <optional>

namespace {

// Every line end as LF, counted as Lua counts them: CR LF and LF CR are one
// line end each, as are a lone LF and a lone CR. So a line number of the
// Lua parser names the same line in the editor and in the file.
QString withLfLineEnds(const QString &text)
{
    const auto isLineEnd = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    QString lf;
    lf.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isLineEnd(c)) {
            lf += c;
            continue;
        }
        lf += QLatin1Char('\n');
        if (i + 1 < text.size() && isLineEnd(text.at(i + 1)) && text.at(i + 1) != c)
            ++i;
    }
    return lf;
}

// The bytes as text in the system's encoding with LF line ends; none when
// they are not valid in that encoding.
std::optional<QString> decodedText(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForLocale()->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return std::nullopt;
    return withLfLineEnds(text);
}

// The whole file; none, with the reason, when it cannot be opened or read.
std::optional<QByteArray> readWhole(const QString &fileName, QString *problem)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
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
    // The reason goes into the status too: the command line shows nothing else.
    UiText reason = UiText::plain(problem);
    if (bytes) {
        const QString encoding = QString::fromLatin1(QTextCodec::codecForLocale()->name());
        problem = QStringLiteral("not text in the system's encoding ") + encoding;
        reason = UiText::tr(QT_TRANSLATE_NOOP(
                     "MainWindow", "it is not text in the system's encoding (%1); save it in that encoding"))
                     .arg(encoding);
    }
    print("Could not load file ", m_fileName, ": ", problem);
    emit setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Could not load file")) + QStringLiteral(" ")
                        + m_fileName + QStringLiteral(": ") + reason + QStringLiteral("!"));
}
