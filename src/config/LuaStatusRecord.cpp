/*
 * Builds the Lua status for a save and normalizes one read from the converter.
 */
#include "LuaStatusRecord.h"

#include "ByteFields.h"

QByteArray encodeLuaStatus(int useLuaIndex) { return QByteArray() + lowByte(useLuaIndex) + '\0'; }

QByteArray normalizedLuaStatus(const QByteArray &stored)
{
    // `stored` must hold at least one byte, because at(0) follows.
    QByteArray status = stored.left(LUA_STATUS_SIZE);
    if (static_cast<quint8>(status.at(0)) > 1)
        status[0] = '\0';
    return status;
}
