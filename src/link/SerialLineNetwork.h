#pragma once

#include "Rfc2217.h"
#include "SerialLineAddress.h"
#include "SerialLinePort.h"
#include "TcpStream.h"

// A serial port on another machine, through a serial server: the bytes as
// they are (tcp://), or Telnet with the COM-PORT-OPTION (rfc2217://), where
// this side sets the line to 115200 8N1 and purges the server's buffers when
// the line is discarded. A closed connection is a lost line, like an
// unplugged adapter.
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
    void reportLost(const QString &text);

    NetworkPortAddress m_address;
    Events m_events;
    std::unique_ptr<TcpStream> m_stream;  // none when the module is missing
    QString m_streamMissing;
    bool m_connected = false;  // open, so a closed connection is a lost line
    bool m_lost = false;
    rfc2217::TelnetReader m_reader;
    QList<rfc2217::ComPortCommand> m_settingReplies;
    bool m_comPortRefused = false;
    int m_purgesPending = 0;  // data before the server's purge reply is what the purge dropped
};
