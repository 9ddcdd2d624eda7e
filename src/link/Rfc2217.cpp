/*
 * Builds the Telnet bytes a client sends to a serial server and takes the server's stream apart
 * again. Outgoing commands go through subnegotiation(), which frames them and escapes their
 * values. Incoming bytes pass one at a time through the state machine in TelnetReader::read(),
 * which appends to the caller's Output. Its state outlives the call, so a reader serves one
 * connection and needs the bytes in order.
 */
#include "Rfc2217.h"

namespace rfc2217 {

namespace {

QByteArray bytes(std::initializer_list<quint8> values)
{
    QByteArray result;
    for (const quint8 value : values)
        result.append(static_cast<char>(value));
    return result;
}

constexpr quint32 BAUD_RATE = 115200;
constexpr quint8 DATA_BITS = 8;

// The options the client offers for itself and asks of the server.
bool clientOffers(quint8 option)
{
    return option == OPTION_COM_PORT || option == OPTION_BINARY || option == OPTION_SUPPRESS_GO_AHEAD;
}

// COM-PORT-OPTION is offered by the client alone, so a server's own WILL for it is declined.
bool clientAsksOfServer(quint8 option) { return option == OPTION_BINARY || option == OPTION_SUPPRESS_GO_AHEAD; }

} // namespace

QList<ComPortCommand> lineSettings()
{
    // Highest byte first: 115200 is 0x0001C200, sent as 00 01 C2 00.
    const QByteArray baud = bytes({static_cast<quint8>(BAUD_RATE >> 24), static_cast<quint8>(BAUD_RATE >> 16),
                                   static_cast<quint8>(BAUD_RATE >> 8), static_cast<quint8>(BAUD_RATE)});
    return {{SET_BAUDRATE, baud},
            {SET_DATASIZE, bytes({DATA_BITS})},
            {SET_PARITY, bytes({PARITY_NONE})},
            {SET_STOPSIZE, bytes({STOPSIZE_ONE})},
            {SET_CONTROL, bytes({CONTROL_NO_FLOW_CONTROL})}};
}

QByteArray opening()
{
    QByteArray result = bytes({IAC, WILL, OPTION_COM_PORT, IAC, WILL, OPTION_BINARY, IAC, DO, OPTION_BINARY, IAC, WILL,
                               OPTION_SUPPRESS_GO_AHEAD, IAC, DO, OPTION_SUPPRESS_GO_AHEAD});
    // The settings follow at once, without waiting for the server to agree to the options; a
    // refusal shows up later as comPortRefused.
    for (const ComPortCommand &command : lineSettings())
        result += subnegotiation(command);
    return result;
}

QByteArray purgeBothBuffers() { return subnegotiation({PURGE_DATA, bytes({PURGE_BOTH_BUFFERS})}); }

QByteArray subnegotiation(const ComPortCommand &command)
{
    // Only the value is escaped: the IAC bytes of the frame must stay single to be read as
    // commands.
    return bytes({IAC, SB, OPTION_COM_PORT, command.command}) + escapeData(command.value) + bytes({IAC, SE});
}

QByteArray escapeData(const QByteArray &data)
{
    if (!data.contains(static_cast<char>(IAC)))
        return data;
    QByteArray result;
    // Each 0xFF takes one byte more: 41 FF 42 becomes 41 FF FF 42, four bytes for three.
    result.reserve(data.size() + data.count(static_cast<char>(IAC)));
    for (const char byte : data) {
        result.append(byte);
        if (static_cast<quint8>(byte) == IAC)
            result.append(byte);
    }
    return result;
}

void TelnetReader::read(const QByteArray &input, Output *output)
{
    for (const char c : input) {
        const auto byte = static_cast<quint8>(c);
        switch (m_state) {
        case State::Data:
            if (byte == IAC)
                m_state = State::Command;
            else
                output->data.append(c);
            break;
        case State::Command:
            // A doubled IAC is one data byte 0xFF, the reverse of escapeData().
            if (byte == IAC) {
                output->data.append(c);
                m_state = State::Data;
            } else if (byte == WILL || byte == WONT || byte == DO || byte == DONT) {
                m_verb = byte;
                m_state = State::Option;
            } else if (byte == SB) {
                m_subnegotiation.clear();
                m_subnegotiationTooLong = false;
                m_state = State::Subnegotiation;
            } else {
                m_state = State::Data;  // NOP, go-ahead and the like carry nothing for us
            }
            break;
        case State::Option:
            handleOption(m_verb, byte, output);
            m_state = State::Data;
            break;
        case State::Subnegotiation:
            if (byte == IAC)
                m_state = State::SubnegotiationCommand;
            else
                keepSubnegotiationByte(c);
            break;
        case State::SubnegotiationCommand:
            if (byte == IAC) {
                keepSubnegotiationByte(c);
                m_state = State::Subnegotiation;
            } else {
                // SE, or a command that ends a malformed subnegotiation just the same.
                handleSubnegotiation(output);
                m_state = State::Data;
            }
            break;
        }
    }
}

void TelnetReader::keepSubnegotiationByte(char byte)
{
    // The option and command bytes count too, so at most 254 bytes of value fit.
    if (m_subnegotiation.size() < MAX_SUBNEGOTIATION_BYTES)
        m_subnegotiation.append(byte);
    else
        m_subnegotiationTooLong = true;
}

void TelnetReader::handleOption(quint8 verb, quint8 option, Output *output)
{
    if (verb == DONT && option == OPTION_COM_PORT) {
        output->comPortRefused = true;
        return;
    }
    // Refusals and the server's agreement to what we asked need no answer.
    if (verb == WILL && !clientAsksOfServer(option) && !m_answeredWill[option]) {
        // A server's WILL for echo gets one DONT; repeats get nothing for as long as this reader
        // lives.
        m_answeredWill[option] = true;
        output->answers += bytes({IAC, DONT, option});
    } else if (verb == DO && !clientOffers(option) && !m_answeredDo[option]) {
        m_answeredDo[option] = true;
        output->answers += bytes({IAC, WONT, option});
    }
}

void TelnetReader::handleSubnegotiation(Output *output)
{
    // The first two bytes are the option and the command, so anything shorter cannot be taken
    // apart; an empty value is accepted.
    if (m_subnegotiationTooLong || m_subnegotiation.size() < 2 || static_cast<quint8>(m_subnegotiation.at(0)) != OPTION_COM_PORT)
        return;
    const ComPortCommand command{static_cast<quint8>(m_subnegotiation.at(1)), m_subnegotiation.mid(2)};
    // With "AB" in data before the reply and "C" after it, dataBefore is 2. It counts from the
    // start of the Output, including data left there by earlier calls.
    output->replies.append({command, output->data.size()});
}

} // namespace rfc2217
