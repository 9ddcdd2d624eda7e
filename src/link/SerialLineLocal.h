#pragma once

#include "InflowWatch.h"
#include "SerialLinePort.h"

class QSerialPort;

// A serial port of this machine.
//
// An error of the port counts only as long as it lasts: while the device is
// still there (another program held the port for a moment, a read came back
// empty, a write timed out) the line stays usable, and a write that failed is
// dropped rather than sent late. Once the device is gone (an unplugged
// adapter), or it floods the line (InflowWatch.h), the port reports itself
// lost.
//
// On Unix the port is held exclusively (an advisory lock on the device, which
// binds root too): a second process, or a second name of the same device, is
// refused as in use. Only a character device is taken for a port.
class SerialLineLocal : public SerialLinePort {
public:
    SerialLineLocal(const QString &name, Events events, QObject *parent);
    ~SerialLineLocal() override;

    bool open(UiText *failure) override;
    bool write(const QByteArray &bytes, QString *problem) override;
    void discard() override;

private:
    void collectArrivedBytes();
    void handlePortError(const QString &text);
    bool deviceGone() const;

    QString m_name;
    Events m_events;
    QSerialPort *m_port;  // owned by the parent given, on the I/O thread
    InflowWatch m_inflow;
    bool m_flooded = false;
};

// The words for a port that would not open: one held by another program is
// in use, one the user may not open says how to get the permission.
// `accessible`: whether the user may read and write the device file.
UiText localOpenFailure(const QString &name, int serialPortError, bool accessible, const QString &systemText);
// The words for a name that is there but no device (a regular file, a folder).
UiText notASerialPort(const QString &name);
