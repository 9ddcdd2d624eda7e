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
    // Answered to the compatibility read in place of "HW_<value>_V1"; empty: that answer.
    void setCompatibilityAnswer(const QByteArray &text) { compatibilityAnswer_ = text; }

private:
    bool store(quint8 id, const QByteArray &data);
    QByteArray readBlock(const QByteArray &data) const;

    Memory &memory_;
    LuaStore lua_;
    QByteArray compatibilityAnswer_;
};

} // namespace sim
