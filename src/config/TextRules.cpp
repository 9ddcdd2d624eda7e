/*
 * Small text helpers: bytes to hex digits, a digits-only test and a strict decimal parser that
 * returns nothing instead of a default value.
 */
#include "TextRules.h"

#include "link/FrameCodec.h"

#include <QRegularExpression>

QString toHexString(const QByteArray &bytes) { return hexBytes(bytes); }

bool isNumbers(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

std::optional<qint64> parseDecimal(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // The pattern sets no limit on the digits, so a number beyond 64 bits, such as
    // 9223372036854775808, is turned away here.
    if (!ok)
        return std::nullopt;
    return value;
}
