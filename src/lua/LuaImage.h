#pragma once

#include "link/FrameCatalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The Lua image the converter keeps in flash (escape header FE FE FE FE,
// bytecode length L as 32-bit little-endian, bytecode, source text, NUL)
// and its cut into CONFIG frames: four "Write to scratchpad" frames fill the
// converter's 128-byte scratchpad, then one "Move Lua script from scratchpad
// to flash" stores it.

inline const QString FRAGMENTS_FILE = QStringLiteral("fragments.frags");
constexpr int FRAMES_PER_SCRATCHPAD = SCRATCHPAD_SIZE / CHUNK_SIZE + 1;

struct LuaFrame {
    ConfigEntry entry;
    QByteArray payload;
};

// The image for an upload (with the source and its NUL), or, without a
// source, for a dry run (ending with the bytecode).
QByteArray assembleLuaImage(const QByteArray &bytecode, const std::optional<QByteArray> &source);

// Joins a fragments file behind an image that ends with its NUL: the NUL
// moves behind enough blanks that the file's bytes start at a multiple of 4.
QByteArray joinFragments(QByteArray image, const QByteArray &fragments);

// The bytes of "fragments.frags" in the working directory: none when there
// is no such file, an error text when it cannot be read.
struct FragmentsFile {
    std::optional<QByteArray> bytes;
    QString error;
};
FragmentsFile readFragmentsFile();

// Four write frames and one move frame per started scratchpad, in order;
// the last scratchpad is filled with zero bytes.
QList<LuaFrame> cutIntoFrames(const QByteArray &image);

// Frame `index` of such a list, as the dry run's comment names it, e.g.
// "Write 1. part of 0. fragment to scratchpad".
QString luaFrameDescription(int index);

// Each frame's hex text, preceded by its "CMT|" comment item.
QStringList luaDryRunList(const QList<LuaFrame> &frames);
