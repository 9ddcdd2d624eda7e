/*
 * Turns keys and code into bytes on the converter's line. A key is checked and written in one
 * call, while a chunk is first flattened by chunkToLine and later paced out by writeCodeLine.
 */
#include "ConsoleInput.h"

#include "base/ProtocolTiming.h"
#include "base/RunLog.h"
#include "base/StopRequest.h"
#include "link/ConverterSession.h"
#include "link/SerialLine.h"

#include <QRegularExpression>

namespace luaconsole {

std::optional<char> keyByte(const QString &keyText)
{
    if (keyText.isEmpty() || keyText.at(0).unicode() > 0xFF)
        return std::nullopt;
    return static_cast<char>(keyText.at(0).unicode());
}

bool sendKey(const ConverterSession &session, const QString &keyText)
{
    const std::optional<char> byte = keyByte(keyText);
    const std::shared_ptr<SerialLine> line = session.serialLine();
    if (!byte || !line || !line->isOpen())
        return false;
    QString error;
    if (line->write(QByteArray(1, *byte), &error))
        return true;
    print("Console key not sent: ", error);
    return false;
}

QString chunkToLine(const QString &chunk)
{
    static const QRegularExpression comment(QStringLiteral("--[^\r\n]*"));
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    static const QRegularExpression whitespaceRun(QStringLiteral(R"(\s{2,})"));
    const QString blank = QStringLiteral(" ");
    QString line = chunk;
    // Comments must go before the line breaks that end them, or the first one would swallow the
    // rest of the chunk. "a=1 --x", a line break and "b=2" become "a=1 b=2".
    line.replace(comment, blank);
    line.replace(lineBreak, blank);
    line.replace(whitespaceRun, blank);
    return line;
}

bool writeCodeLine(SerialLine &line, const QString &code, QString *error)
{
    // Going by code points keeps a surrogate pair together, so it is encoded as one UTF-8
    // sequence.
    for (const uint character : code.toUcs4()) {
        if (stoprequest::stopRequested())
            return true;
        if (!line.write(QString::fromUcs4(&character, 1).toUtf8(), error))
            return false;
        timing::sleepUs(timing::CONSOLE_CHAR_PAUSE_US);
    }
    return line.write(QByteArrayLiteral("\n"), error);
}

} // namespace luaconsole
