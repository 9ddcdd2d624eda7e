#pragma once

#include <QString>

// One converter, one connection: the devices this process has a line open
// on, so that a second name for the same device (a symlink to it, another
// device node of it, tcp:// and rfc2217:// to one port of a serial server)
// is refused rather than garbling both sessions' answers.
namespace portclaims {

// What names the device behind a port name: the device number of a local
// character device, host and port of a serial server, else the name itself.
QString deviceKey(const QString &portName);

// Claims the device for portName; false, with the name that holds it, when
// a line of this process has it open already.
bool claim(const QString &key, const QString &portName, QString *holder);
void release(const QString &key);

} // namespace portclaims
