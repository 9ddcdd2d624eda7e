#pragma once

#include "SerialLinePort.h"

class QSerialPort;

// A serial port of this machine.
//
// An error of the port counts only as long as it lasts: while the device is
// still there (another program held the port for a moment, a read came back
// empty, a write timed out) the line stays usable, and a write that failed is
// dropped rather than sent late. Once the device is gone (an unplugged
// adapter), the port reports itself lost.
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
};

// The words for a port that would not open: one held by another program is
// in use, one the user may not open says how to get the permission.
// `accessible`: whether the user may read and write the device file.
UiText localOpenFailure(const QString &name, int serialPortError, bool accessible, const QString &systemText);
