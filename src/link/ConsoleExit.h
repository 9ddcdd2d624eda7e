#pragma once

#include <QByteArray>
#include <QString>

class SerialLine;

// The converter's Lua console ends on "cont" and a line feed, sent one byte
// at a time with a pause after each byte.
namespace consoleexit {

extern const QByteArray SEQUENCE;
// What the converter prints once its console has ended.
extern const QString CLOSED_TEXT;

// Writes the sequence once; false with the line's error when a write failed.
bool write(SerialLine &line, QString *error);

} // namespace consoleexit
