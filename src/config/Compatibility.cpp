/*
 * Cuts the compatibility answer at its underscores, reads the second piece as a hexadecimal number
 * and uses the bits of that number to pick option names from a fixed list.
 */
#include "Compatibility.h"

#include "base/RunLog.h"
#include "link/FrameCodec.h"

#include <QRegularExpression>

std::optional<quint32> compatFromAnswer(const QByteArray &data, QString *problem)
{
    // Eight digits at most, so the conversion below cannot overflow 32 bits.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    const QStringList pieces = decodeAnswer(data).split(QLatin1Char('_'));
    if (pieces.size() < 2) {
        *problem = QStringLiteral("no \"_\" in the answer");
        return std::nullopt;
    }
    const QString number = pieces.at(1).trimmed();
    if (!hex.match(number).hasMatch()) {
        *problem = QStringLiteral("\"%1\" is not a hexadecimal number").arg(escapeControls(pieces.at(1)));
        return std::nullopt;
    }
    return number.toUInt(nullptr, 16);
}

QStringList decodeCompatVariable(quint32 value)
{
    // A name's position is its bit number, so the order must not change: 0x0411 has bits 0, 4 and
    // 10 set and gives MBUS, NBIoT, DALI.
    static const QStringList names{"MBUS",   "RS485",  "WMBUS",          "LoRaWAN",
                                   "NBIoT",  "S0",     "RFID",           "EEPROM",
                                   "External power", "Serial number from EEPROM", "DALI"};
    QStringList set;
    for (int bit = 0; bit < names.size(); ++bit) {
        if (value & (1u << bit))
            set << names.at(bit);
    }
    return set;
}

QString compatListText(quint32 value) { return decodeCompatVariable(value).join(QStringLiteral(", ")); }
