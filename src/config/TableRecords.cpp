/*
 * Turns a request cell's text into bytes and lays out the entries in which the request table and
 * the response list are written. The entry functions only join bytes and check no limit
 * themselves, so counts and lengths have to be checked before they are called.
 */
#include "TableRecords.h"

#include "ByteFields.h"


namespace {

constexpr char RESPONSES_END_MARK = '\xFF';

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

Result<QByteArray> parseRequestBody(const QString &text)
{
    const QString trimmed = text.trimmed();
    QByteArray bytes;
    // The loop advances by one for a blank and by two for a pair. Empty text never enters it and
    // gives an empty body, not a refusal.
    for (int at = 0; at < trimmed.size();) {
        if (trimmed.at(at) == QLatin1Char(' ')) {
            ++at;
            continue;
        }
        // The position counts from 1 in the trimmed text: "10 5" is refused at character 4, where
        // the second digit is lacking.
        if (at + 1 >= trimmed.size() || !isHexDigit(trimmed.at(at)) || !isHexDigit(trimmed.at(at + 1)))
            return Failure::refused(
                UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "no pair of hexadecimal digits at character %1")).arg(at + 1));
        bytes.append(static_cast<char>(trimmed.midRef(at, 2).toUInt(nullptr, 16)));
        at += 2;
    }
    return bytes;
}

QByteArray requestEntry(int number, const QByteArray &body)
{
    return QByteArray() + lowByte(number) + lowByte(body.size()) + body;
}

// The zero is appended as a char; as a string literal it would end at once and add no byte.
QByteArray requestEndEntry(int count) { return QByteArray() + lowByte(count) + '\0'; }

QByteArray responseEntry(int number, qint64 request, qint64 offset, qint64 length)
{
    return QByteArray() + lowByte(number) + lowByte(request) + lowByte(offset) + lowByte(length);
}

QByteArray responseEndEntry(int count) { return QByteArray() + lowByte(count) + RESPONSES_END_MARK + '\0' + '\0'; }
