#pragma once

#include "InflowWatch.h"
#include "Rfc2217.h"
#include "SerialLineAddress.h"
#include "SerialLinePort.h"
#include "TcpStream.h"

#include <map>

// A serial port on another machine, through a serial server: the bytes as
// they are (tcp://), or Telnet with the COM-PORT-OPTION (rfc2217://), where
// this side sets the line to 115200 8N1 and purges the server's buffers when
// the line is discarded. A closed connection is a lost line, like an
// unplugged adapter, and so is a server that floods it (InflowWatch.h). A
// server whose port another client holds says so and closes (ser2net:
// "Port already in use"); the user is told that rather than of a lost line.
class SerialLineNetwork : public SerialLinePort {
public:
    SerialLineNetwork(const NetworkPortAddress &address, Events events);
    ~SerialLineNetwork() override;

    bool open(UiText *failure) override;
    bool write(const QByteArray &bytes, QString *problem) override;
    void discard() override;

private:
    bool isRfc2217() const { return m_address.protocol == NetworkPortAddress::Protocol::Rfc2217; }
    bool negotiate(UiText *failure);
    // Reads what waits on the socket; with RFC 2217, answers the server's
    // requests and notes its replies.
    void readArrived();
    void handleReply(const rfc2217::ComPortCommand &reply);
    // Waits for more from the server until done() or the deadline; false on
    // the deadline or a closed connection.
    bool waitFor(const std::function<bool()> &done, int timeoutMs);
    // Every line setting answered, each last answer with the value asked for.
    bool settingsAgree() const;
    bool settingsAllAnswered() const;
    void noteGreeting(const QByteArray &data);
    bool serverSaysInUse() const;
    UiText inUseText() const;
    void reportLost(const QString &text, const UiText &told = {});

    NetworkPortAddress m_address;
    Events m_events;
    std::unique_ptr<TcpStream> m_stream;  // none when the module is missing
    QString m_streamMissing;
    bool m_connected = false;  // open, so a closed connection is a lost line
    bool m_lost = false;
    rfc2217::TelnetReader m_reader;
    InflowWatch m_inflow;
    bool m_flooded = false;
    UiText m_floodText;  // what the user is told once the server flooded
    QByteArray m_greeting;  // the first data of the connection, where a server's refusal stands
    std::map<quint8, QByteArray> m_settingValues;  // the last reply to each line setting, by command
    bool m_comPortRefused = false;
    int m_purgesPending = 0;  // data before the server's purge reply is what the purge dropped
};
