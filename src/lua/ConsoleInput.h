#pragma once

#include <QString>

#include <optional>

class ConverterSession;
class SerialLine;

// What the user sends to the converter's Lua console: typed keys, one byte
// each, and chunks of code, one line each.
namespace luaconsole {

// The byte a typed key sends: the code of its first character (Return gives
// 0x0D). Nothing for a key without text or a character above U+00FF.
std::optional<char> keyByte(const QString &keyText);

// Writes the key's byte to the session's line at once. The console worker
// holds the bus lock meanwhile; the line takes writes from any thread.
// False when nothing was sent.
bool sendKey(const ConverterSession &session, const QString &keyText);

// A chunk of code as one console line: each "--" with the rest of its line
// becomes a blank (also inside a string; of a block comment only its first
// line goes), line breaks become blanks, and runs of whitespace one blank.
QString chunkToLine(const QString &chunk);

// Writes the code one character at a time as UTF-8, pausing after each, then
// a line feed. Once the running operation is asked to stop it gives up
// between characters, without the line feed. False when the line failed.
bool writeCodeLine(SerialLine &line, const QString &code, QString *error);

} // namespace luaconsole
