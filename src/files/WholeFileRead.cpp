#include "WholeFileRead.h"

#include "base/RunLog.h"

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

// `logReason` goes to the run log, `reason` to the user.
Failure notLoaded(const QString &fileName, const QString &logReason, const UiText &reason)
{
    print("Could not load file ", fileName, ": ", logReason);
    return Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Could not load file")) + QStringLiteral(" ")
                            + fileName + QStringLiteral(": ") + reason + QStringLiteral("!"));
}

Result<QByteArray> readWhole(const QString &fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return bytes;
    }
    return notLoaded(fileName, file.errorString(), UiText::plain(file.errorString()));
}

} // namespace

Result<QString> readScriptFile(const QString &fileName)
{
    const Result<QByteArray> bytes = readWhole(fileName);
    if (!bytes)
        return bytes.failure();
    if (std::optional<QString> text = decodedText(*bytes))
        return std::move(*text);
    const QString encoding = QString::fromLatin1(QTextCodec::codecForLocale()->name());
    return notLoaded(fileName, QStringLiteral("not text in the system's encoding ") + encoding,
                     UiText::tr(QT_TRANSLATE_NOOP("MainWindow",
                                                  "it is not text in the system's encoding (%1); save it in that encoding"))
                         .arg(encoding));
}

Result<QByteArray> readFirmwareFile(const QString &fileName) { return readWhole(fileName); }
