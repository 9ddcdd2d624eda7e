#pragma once

// Tab indexes by name: the main tab widget twMain and its two nested ones.
namespace TABKEY {

// twMain
constexpr int MBUS_RS485 = 0;
constexpr int LORA = 1;
constexpr int NBIOT = 2;
constexpr int LUA = 3;
constexpr int DEVICEINFO = 4;
constexpr int ABOUT = 5;

// twRS485_MBUS
constexpr int MBUS_RS485_SETTINGS = 0;
constexpr int MBUS_RS485_REQUESTS = 1;
constexpr int MBUS_RS485_RESPONSES = 2;

// twLua
constexpr int LUA_SCRIPTS = 0;
constexpr int LUA_DEBUG = 1;

} // namespace TABKEY
