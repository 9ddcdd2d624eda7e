#pragma once

#include "WriteOutcome.h"
#include "link/FrameCatalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The blocks of one save, built from the window's values, as the writer
// sends them and the frame-script export renders them.

struct PreparedTime {
    QByteArray frame;  // the 12-byte time-and-date payload
    QString human;     // the same moment as "24.12.2019 08:05.09"
};

struct PreparedConfig {
    QByteArray settings;          // connection settings
    QList<QByteArray> requests;   // entries, then the end entry
    QList<QByteArray> responses;  // entries, then the end entry
    QByteArray timing;
    QByteArray lora;     // empty for an NB-IoT converter
    QByteArray nbiot;    // empty for a LoRaWAN converter
    PreparedTime time;
    QByteArray devaddr;  // empty: DEVADDR stays as it is
    QByteArray luaStatus;
};

QString humanTime(const QDateTime &time);

// One block of a save: its frames in order, and the progress once they are sent.
struct BlockWrite {
    ConfigEntry entry;
    QList<QByteArray> payloads;
    int progress = 0;
    WritePart part = WritePart::BusSettings;
};

// The blocks in sending order, the bus's entries those of the converter's bus.
QList<BlockWrite> writeSequence(const PreparedConfig &config, BusVariant bus, bool useOnlyLua, bool isNBIoT);
