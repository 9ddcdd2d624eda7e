#pragma once

#include "LuaStore.h"
#include "Memory.h"

#include <QByteArray>
#include <QString>

// Answers the CONFIG frames that read or write the configuration while the
// firmware runs (everything but ping, reset and the console). A frame whose
// checksum is wrong, whose id is unknown or whose request cannot be served
// (a read outside its block, a table entry that does not fit) gets no
// answer at all, as a converter that ignores it.
namespace sim {

class ConfigHandler {
public:
    explicit ConfigHandler(Memory &memory);

    // payload: the frame bytes after the id. mode/nbiot give the default
    // compatibility value. Returns the answer, empty for none.
    QByteArray answer(quint8 id, const QByteArray &payload, const QString &mode, bool nbiot);

private:
    bool store(quint8 id, const QByteArray &data);
    QByteArray readBlock(const QByteArray &data) const;

    Memory &memory_;
    LuaStore lua_;
};

} // namespace sim
