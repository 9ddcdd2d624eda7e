/*
 * Splits a save's blocks into written and not written and puts the result into words. writeOutcome
 * makes the split by index and keeps the sending order in its lists, which writePartNames and
 * notWrittenText then turn into names.
 */
#include "WriteOutcome.h"

#include "PreparedConfig.h"

#include <QCoreApplication>

WriteOutcome writeOutcome(const QList<BlockWrite> &sequence, int firstNotWritten, bool lineLost)
{
    WriteOutcome outcome;
    for (int b = 0; b < sequence.size(); ++b) {
        const BlockWrite &block = sequence.at(b);
        // With three blocks and an index of 1, block 0 is written and blocks 1 and 2 are not; an
        // index of 3 leaves nothing unwritten. Each block adds its part, so blocks that share a
        // part list it repeatedly.
        if (b < firstNotWritten) {
            outcome.written << block.part;
        } else {
            outcome.notWritten << block.part;
            outcome.notWrittenBlocks << block.entry.name;
        }
    }
    outcome.lineLost = lineLost;
    return outcome;
}

// The macro only marks the text for translation; what is returned is still the English source
// text. The switch has no default, which lets compilers warn when a new part gets no name.
const char *writePartName(WritePart part)
{
    switch (part) {
    case WritePart::BusSettings: return QT_TRANSLATE_NOOP("MainWindow", "bus settings");
    case WritePart::Requests: return QT_TRANSLATE_NOOP("MainWindow", "requests");
    case WritePart::Responses: return QT_TRANSLATE_NOOP("MainWindow", "responses");
    case WritePart::Timing: return QT_TRANSLATE_NOOP("MainWindow", "period");
    case WritePart::Lora: return QT_TRANSLATE_NOOP("MainWindow", "LoRa settings");
    case WritePart::Nbiot: return QT_TRANSLATE_NOOP("MainWindow", "NB-IoT settings");
    case WritePart::TimeAndDate: return QT_TRANSLATE_NOOP("MainWindow", "time and date");
    case WritePart::DevAddr: return QT_TRANSLATE_NOOP("MainWindow", "new DEVADDR");
    case WritePart::LuaStatus: return QT_TRANSLATE_NOOP("MainWindow", "Lua on/off");
    }
    return "";
}

QStringList writePartNames(const QList<WritePart> &parts)
{
    QStringList names;
    for (const WritePart part : parts)
        names << QString::fromLatin1(writePartName(part));
    return names;
}

QString notWrittenText(const WriteOutcome &outcome)
{
    return QStringLiteral("not written: ") + outcome.notWrittenBlocks.join(QStringLiteral(", "));
}
