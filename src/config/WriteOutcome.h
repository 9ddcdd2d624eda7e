#pragma once

#include <QList>
#include <QMetaType>
#include <QStringList>

struct BlockWrite;

// The parts of a configuration save, in words a user knows (not the frame
// catalogue's names, which are the run log's).
enum class WritePart {
    BusSettings,
    Requests,
    Responses,
    Timing,
    Lora,
    Nbiot,
    TimeAndDate,
    DevAddr,
    LuaStatus,
};

// What a save that ended early left in the converter: with parts not
// written it was not restarted; with none, the line was lost during the
// restart. Plain data: the window puts it into the user's words
// (writePartName, translated), the run log and the command line name the
// blocks left (notWrittenText).
struct WriteOutcome {
    QList<WritePart> written;      // acknowledged whole, in sending order
    QList<WritePart> notWritten;   // the part under way (perhaps partly sent) and every later one
    QStringList notWrittenBlocks;  // the same, by their frames' names
    bool lineLost = false;         // the serial line was lost
};
Q_DECLARE_METATYPE(WritePart)
Q_DECLARE_METATYPE(WriteOutcome)

// The outcome of a save of `sequence` that ended before the block at
// `firstNotWritten` (sequence.size(): every block was written).
WriteOutcome writeOutcome(const QList<BlockWrite> &sequence, int firstNotWritten, bool lineLost);

// The English name of a part, marked for translation in the context "MainWindow".
const char *writePartName(WritePart part);
// The English names of parts, in their order.
QStringList writePartNames(const QList<WritePart> &parts);

// "not written: Timing, LoRa, ...": the blocks the outcome left, by their
// frames' names; not translated.
QString notWrittenText(const WriteOutcome &outcome);
