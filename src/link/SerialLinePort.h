#pragma once

#include "base/UiText.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// What a SerialLine runs on: a local serial port or a connection to a serial
// server. Created, used and deleted on the line's I/O thread only.
class SerialLinePort {
public:
    struct Events {
        std::function<void(const QByteArray &)> arrived;
        // The device or the connection is gone for good; the text says why,
        // `told` what the user is told instead of a plain lost line, when
        // the port knows more (empty otherwise).
        std::function<void(const QString &text, const UiText &told)> lost;
    };

    virtual ~SerialLinePort() = default;

    // Opens at 115200 8N1 without flow control, in bounded time; a failure
    // says why in words for the user.
    virtual bool open(UiText *failure) = 0;
    // All of bytes have left when it returns true. On false, problem says
    // why; a port that is gone has reported lost() by then, one that is not
    // has dropped what did not leave.
    virtual bool write(const QByteArray &bytes, QString *problem) = 0;
    // Drops what waits to be sent and what arrived but was not handed on.
    virtual void discard() = 0;
};

// The port for a name: a network port for rfc2217:// and tcp:// names (see
// SerialLineAddress.h), a local serial port otherwise. A network name that
// is not understood gives none, with the refusal.
std::unique_ptr<SerialLinePort> makeSerialLinePort(const QString &name, SerialLinePort::Events events,
                                                   QObject *parent, UiText *refusal);
