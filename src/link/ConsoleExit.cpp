/*
 * Sends the console's exit sequence over the serial line byte by byte; a failed write ends it at
 * once, with the remaining bytes unsent.
 */
#include "ConsoleExit.h"

#include "SerialLine.h"
#include "base/ProtocolTiming.h"

namespace consoleexit {

const QByteArray SEQUENCE = QByteArrayLiteral("cont\n");
const QString CLOSED_TEXT = QStringLiteral("LUA: destroyed all lua objects");

bool write(SerialLine &line, QString *error)
{
    for (const char c : SEQUENCE) {
        if (!line.write(QByteArray(1, c), error))
            return false;
        timing::sleepMs(timing::CONSOLE_ESCAPE_BYTE_MS);
    }
    return true;
}

} // namespace consoleexit
