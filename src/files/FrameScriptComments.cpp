/*
 * Words the comments that explain each frame. Most blocks pair a value from the configuration
 * document with the hex digits found at its position in the frame text, so a reader can match the
 * two. Positions count bytes from 0 and the payload starts at 7, so the byte numbers written here
 * must follow any change to a payload's layout. Blocks are turned into lines by commentLines(),
 * while the request, response and end comments are marked list items converted when the whole
 * document is written.
 */
#include "FrameScriptComments.h"

#include "ConfigDocument.h"

#include <QRegularExpression>

using nlohmann::json;

namespace {

// The frame text's digits for positions first to last, both included.
QString bytesAt(const QString &frame, int first, int last) { return frame.mid(2 * first, 2 * (last - first + 1)); }

// A document value in words: a text as it is, a number in decimal.
QString wordOf(const json &document, const char *object, const char *key)
{
    const auto parent = document.find(object);
    // A missing section or value gives an empty word, so the line is still written with its frame
    // digits.
    if (parent == document.end() || !parent->is_object())
        return QString();
    const auto value = parent->find(key);
    if (value == parent->end())
        return QString();
    // dump() would put quotes around a text, so texts are taken directly; a number such as 9600
    // comes out as 9600.
    return QString::fromStdString(value->is_string() ? value->get<std::string>() : value->dump());
}

QString fieldLine(const QString &name, const QString &word, const QString &frame, int first, int last)
{
    // A one-byte field shows a single position, a longer one a range: 15 to 15 gives "Byte 15", 13
    // to 14 gives "Byte 13:14".
    const QString position = first == last ? QString::number(first) : QStringLiteral("%1:%2").arg(first).arg(last);
    // The texts are filled in by one arg() call, so a "%1" inside a value is not replaced in turn.
    return QStringLiteral("%1: %2 (%3, Byte %4)").arg(name, word, bytesAt(frame, first, last), position);
}

// Entry byte n stands at frame position 7 + n.
QString entryByte(const QByteArray &entry, int n) { return QString::number(static_cast<quint8>(entry.at(n))); }

} // namespace

QStringList commentLines(const CommentBlock &block)
{
    // Line breaks count towards the rule's length like any other character.
    const QString rule = QString(block.title.toUcs4().size(), QLatin1Char('#'));
    // A break left inside a title would end the comment and let the rest be read as YAML. The pair
    // \r\n is tried first, so it counts as one break. Body lines are not split and must not hold
    // breaks.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\\x{85}\\x{2028}\\x{2029}]"));
    const QStringList lines = QStringList{rule} + block.title.split(lineBreak) + block.body + QStringList{rule};
    // The first, empty entry sets the block apart from what stands above it. "Timing setting" has
    // 14 characters and so gets rules of 14 "#".
    QStringList written{QString()};
    for (const QString &line : lines)
        written << (line.isEmpty() ? QString() : QStringLiteral("# ") + line);
    return written;
}

// The example shows where the payload begins: CONFIG fills positions 0 to 5 and the ID, 20 or hex
// 14, position 6.
CommentBlock frameDescriptionBlock()
{
    return {QStringLiteral("Frame description"),
            {QStringLiteral("(frame length must be 51 bytes)"), QString(),
             QStringLiteral("Example for current time frame (ID=20):"),
             QStringLiteral("434F4E464947  14         E20701000100010017000000  17  "
                            "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"),
             QStringLiteral("CONFIG        20 & 0xFF  01.01.2018 01:23.00       CS  0xFF...")}};
}

CommentBlock currentTimeBlock(const QString &human, const QString &frame)
{
    return {QStringLiteral("Current time and date setting"),
            {QStringLiteral("%1 (%2, Byte 7:18)").arg(human, bytesAt(frame, 7, 18))}};
}

// The ranges join without gaps: four bytes of baud rate at 7 to 10, then parity and stop bits, two
// bytes of timeout, retry and data bits.
CommentBlock generalSettingsBlock(const json &document, const QString &frame)
{
    const auto word = [&document](const char *key) { return wordOf(document, cfgkey::CONNECTION, key); };
    return {QStringLiteral("General settings"),
            {fieldLine(QStringLiteral("Baudrate"), word(cfgkey::BAUDRATE), frame, 7, 10),
             fieldLine(QStringLiteral("Parity"), word(cfgkey::PARITY), frame, 11, 11),
             fieldLine(QStringLiteral("Stop bits"), word(cfgkey::STOP_BITS), frame, 12, 12),
             fieldLine(QStringLiteral("Timeout"), word(cfgkey::TIMEOUT), frame, 13, 14),
             fieldLine(QStringLiteral("Retry"), word(cfgkey::RETRY), frame, 15, 15),
             fieldLine(QStringLiteral("Data bits"), word(cfgkey::DATA_BITS), frame, 16, 16)}};
}

CommentBlock loraBlock(const json &document, const QString &frame)
{
    const auto word = [&document](const char *key) { return wordOf(document, cfgkey::LORA, key); };
    return {QStringLiteral("LoRa parameters setting"),
            {fieldLine(QStringLiteral("Confirmed"), word(cfgkey::CONFIRMED), frame, 7, 7),
             fieldLine(QStringLiteral("ADR"), word(cfgkey::ADR), frame, 8, 8),
             fieldLine(QStringLiteral("Data rate"), word(cfgkey::DATA_RATE), frame, 9, 9),
             fieldLine(QStringLiteral("Tx power"), word(cfgkey::TX_POWER), frame, 10, 10)}};
}

CommentBlock nbiotBlock(const json &document, const QString &frame)
{
    const auto word = [&document](const char *key) { return wordOf(document, cfgkey::NBIOT, key); };
    return {QStringLiteral("NB IoT parameters setting"),
            {fieldLine(QStringLiteral("Host IP address"), word(cfgkey::IP), frame, 7, 10),
             fieldLine(QStringLiteral("Port"), word(cfgkey::PORT), frame, 11, 12),
             fieldLine(QStringLiteral("Protocol"), word(cfgkey::PROTOCOL), frame, 13, 13)}};
}

CommentBlock timingBlock(const json &document, const QString &frame)
{
    // The period stands at the top level of the document, where wordOf() does not look, since it
    // searches inside a section.
    const auto period = document.find(cfgkey::PERIOD);
    const QString minutes = period == document.end() ? QString() : QString::fromStdString(period->dump());
    return {QStringLiteral("Timing setting"), {QStringLiteral("%1 min (%2, Byte 7:8)").arg(minutes, bytesAt(frame, 7, 8))}};
}

CommentBlock luaStatusBlock(bool luaUsed, const QString &frame)
{
    const QString state = luaUsed ? QStringLiteral("Lua is used") : QStringLiteral("Lua is not used");
    return {QStringLiteral("%1 (%2, Byte 7)").arg(state, bytesAt(frame, 7, 7)), {}};
}

// The code is part of the title, so commentLines() puts "# " before each non-empty code line. The
// rule grows with it: 200 characters of code give 210 "#".
CommentBlock luaCodeBlock(const QString &code) { return {QStringLiteral("Lua code:\n") + code, {}}; }

CommentBlock listBlock(const QString &modeWord, const QString &listName)
{
    return {QStringLiteral("List of %1 %2").arg(modeWord, listName), {}};
}

CommentBlock resetBlock() { return {QStringLiteral("Reset converter to apply settings"), {}}; }

QString requestComment(const QString &modeWord, const QByteArray &entry, const QString &requestText)
{
    // Entry byte 1 is the request's length and its bytes start at position 9, so the last one is
    // at 8 plus the length: 5 bytes fill 9 to 13. The cast keeps lengths above 127 from turning
    // negative.
    const QString lastByte = QString::number(8 + static_cast<quint8>(entry.at(1)));
    return COMMENT_ITEM_MARK
           + QStringLiteral("%1 %2. request %3 (Byte 9:%4)").arg(modeWord, entryByte(entry, 0), requestText, lastByte);
}

// Needs an entry of at least four bytes; bytes 1 to 3 stand at the frame positions 8 to 10 named
// in the text.
QString responseComment(const QString &modeWord, const QByteArray &entry)
{
    return COMMENT_ITEM_MARK
           + QStringLiteral("%1 %2. response: %3. request (Byte 8), offset %4 (Byte 9), length %5 (Byte 10)")
                 .arg(modeWord, entryByte(entry, 0), entryByte(entry, 1), entryByte(entry, 2), entryByte(entry, 3));
}

QString endFrameComment() { return COMMENT_ITEM_MARK + QStringLiteral("End frame"); }
