#pragma once

#include "base/UiText.h"
#include "config/ConfigValues.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>

// The configuration file's document: the window's values as one JSON
// object. Keys are kept sorted, which is also their order in the file.

// Member names, shared by writing, loading and the frame-script comments.
namespace cfgkey {
inline constexpr char CONNECTION[] = "connection";
inline constexpr char USE_LUA[] = "use_lua";
inline constexpr char PARITY[] = "parity";
inline constexpr char BAUDRATE[] = "baudrate";
inline constexpr char STOP_BITS[] = "stop_bits";
inline constexpr char DATA_BITS[] = "data_bits";
inline constexpr char TIMEOUT[] = "timeout";
inline constexpr char RETRY[] = "retry";
inline constexpr char REQUESTS[] = "requests";
inline constexpr char RESPONSES[] = "responses";
inline constexpr char LUA[] = "lua";
inline constexpr char PERIOD[] = "period";
inline constexpr char LORA[] = "lora";
inline constexpr char CONFIRMED[] = "confirmed";
inline constexpr char ADR[] = "ADR";
inline constexpr char DATA_RATE[] = "data_rate";
inline constexpr char TX_POWER[] = "tx_power";
inline constexpr char NBIOT[] = "nbiot";
inline constexpr char IP[] = "ip";
inline constexpr char PORT[] = "port";
inline constexpr char PROTOCOL[] = "protocol";
inline constexpr char DEVICE_INFO[] = "device_info";
inline constexpr char DEVADDR[] = "DEVADDR";
inline constexpr char DEVEUI[] = "DEVEUI";
} // namespace cfgkey

// The document for the values ("saveToFile" as a dry run). Nothing when a
// text that must give an integer (baud rate, stop bits, data bits, NB-IoT
// port, a response cell) is neither empty nor a decimal whole number.
std::optional<nlohmann::json> buildConfigDocument(const ConfigValues &values, bool isNBIoT);

// The document as written to a file: 4 blanks of indentation, one member or
// element per line, pure ASCII with \u escapes, "\n" line ends (the file's
// text mode makes them the platform's), no line end after the last brace.
QByteArray configDocumentText(const nlohmann::json &document);

// One-line rendering for the run log, with the values of every "NWSKEY" and
// "APPSKEY" member, at any depth, replaced by one asterisk per character.
QString configDocumentLogText(const nlohmann::json &document);

// The message of a file that was not loaded or not saved: "Wrong format of
// configuration file:" immediately followed by the path.
UiText configFileMessage(const QString &path);
