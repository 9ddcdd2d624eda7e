#pragma once

#include <QByteArray>
#include <QList>

#include <array>

// The little of Telnet (RFC 854) and its COM-PORT-OPTION (RFC 2217) that a
// serial line over the network needs: set 115200 8N1 without flow control,
// purge the server's buffers, and keep data apart from commands. Byte
// sequences only; the connection is someone else's.
namespace rfc2217 {

constexpr quint8 IAC = 255;
constexpr quint8 DONT = 254;
constexpr quint8 DO = 253;
constexpr quint8 WONT = 252;
constexpr quint8 WILL = 251;
constexpr quint8 SB = 250;
constexpr quint8 SE = 240;

constexpr quint8 OPTION_BINARY = 0;
constexpr quint8 OPTION_ECHO = 1;
constexpr quint8 OPTION_SUPPRESS_GO_AHEAD = 3;
constexpr quint8 OPTION_COM_PORT = 44;

// Client commands of the COM-PORT-OPTION; the server answers each with the
// same command plus SERVER_REPLY_OFFSET and the value it now has.
constexpr quint8 SET_BAUDRATE = 1;
constexpr quint8 SET_DATASIZE = 2;
constexpr quint8 SET_PARITY = 3;
constexpr quint8 SET_STOPSIZE = 4;
constexpr quint8 SET_CONTROL = 5;
constexpr quint8 PURGE_DATA = 12;
constexpr quint8 SERVER_REPLY_OFFSET = 100;

constexpr quint8 PARITY_NONE = 1;
constexpr quint8 STOPSIZE_ONE = 1;
constexpr quint8 CONTROL_NO_FLOW_CONTROL = 1;
constexpr quint8 PURGE_BOTH_BUFFERS = 3;

// One COM-PORT-OPTION subnegotiation, unescaped: a command and its value.
struct ComPortCommand {
    quint8 command = 0;
    QByteArray value;
    bool operator==(const ComPortCommand &other) const { return command == other.command && value == other.value; }
};

// The commands that put the server's port at 115200 8N1, no flow control.
QList<ComPortCommand> lineSettings();
// What the client sends on connecting: its options (COM-PORT-OPTION, binary
// both ways, no go-ahead) and the line settings.
QByteArray opening();
QByteArray purgeBothBuffers();
// A COM-PORT-OPTION subnegotiation with its value escaped.
QByteArray subnegotiation(const ComPortCommand &command);
// Data for the line, every 0xFF doubled.
QByteArray escapeData(const QByteArray &data);

// Reads the server's stream: data goes to `data`, the server's answers to
// COM-PORT commands to `replies` (with their place among the data), and what the client must answer to the
// server's option requests to `answers`. Keeps its state between calls, so
// a command split over TCP segments is still one command. A subnegotiation
// longer than any this side uses (MAX_SUBNEGOTIATION_BYTES) is ignored, and
// its bytes are not kept while its end is awaited.
constexpr int MAX_SUBNEGOTIATION_BYTES = 256;

class TelnetReader {
public:
    struct Reply {
        ComPortCommand command;
        int dataBefore = 0;  // how much of `data` arrived before this reply
    };
    struct Output {
        QByteArray data;
        QList<Reply> replies;
        QByteArray answers;
        bool comPortRefused = false;  // the server will not take COM-PORT-OPTION commands
    };
    void read(const QByteArray &bytes, Output *output);

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };
    void handleOption(quint8 verb, quint8 option, Output *output);
    void handleSubnegotiation(Output *output);
    void keepSubnegotiationByte(char byte);

    State m_state = State::Data;
    quint8 m_verb = 0;
    QByteArray m_subnegotiation;
    bool m_subnegotiationTooLong = false;
    // Options whose state the server asked for and got an answer already, so
    // that a repeated request is not answered again (no negotiation loops).
    std::array<bool, 256> m_answeredWill{};
    std::array<bool, 256> m_answeredDo{};
};

} // namespace rfc2217
