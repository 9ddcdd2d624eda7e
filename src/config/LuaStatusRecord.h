#pragma once

#include <QByteArray>

// The 2-byte Lua status: use flag (1: the converter runs its stored script),
// then error flag (1: the script failed and the previous one was put back).

constexpr int LUA_STATUS_SIZE = 2;
// Items of cbUseLua: "No", "Yes".
constexpr int USE_LUA_NO = 0;
constexpr int USE_LUA_YES = 1;

// The error flag is the converter's to set; the tool always writes 0.
QByteArray encodeLuaStatus(int useLuaIndex);

// The first two bytes, with a use flag above 1 taken as 0.
QByteArray normalizedLuaStatus(const QByteArray &stored);

inline int luaUseFlag(const QByteArray &status) { return static_cast<quint8>(status.at(0)); }
inline bool luaErrorFlag(const QByteArray &status) { return static_cast<quint8>(status.at(1)) == 1; }
