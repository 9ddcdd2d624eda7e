#pragma once

#include "base/Result.h"
#include "config/ConfigValues.h"
#include "config/DeviceInfo.h"

#include <QByteArray>
#include <QDir>
#include <QString>

// A copy of what a converter held before a save replaces it, kept as a
// configuration file under "backup" in the working directory. Restoring it
// is loading that file and saving it to the converter.

// What a front end keeps of the last load from the converter.
struct LoadedSnapshot {
    DeviceInfo info;
    QByteArray identity;  // as many identity bytes as arrived
    QString modeWord;     // MBUS, RS485, S0...
    bool isNBIoT = false;
};

// The values that load shows. Blocks the converter did not hold give the
// controls' defaults.
ConfigValues loadedConfigValues(const LoadedSnapshot &snapshot);

// The DEVEUI as hex text when all of it arrived, else empty: a name for the
// converter's files.
QString completeDevEui(const LoadedSnapshot &snapshot);

// Writes "backup/<DEVEUI>-<yyyyMMddHHmmss>.cfg" under `workingDir` (never
// from a load with unanswered reads), with the
// mode word for a DEVEUI that did not arrive and the wall clock's time, and
// names the outcome in the run log. An existing backup is never replaced:
// a second one within the same second gets "-2", "-3"..., also when several
// processes write theirs at the same moment. Gives where the backup went;
// a failure's text, for the status line, says why it was not written.
Result<QString> writeConfigBackup(const LoadedSnapshot &snapshot, const QDir &workingDir);
