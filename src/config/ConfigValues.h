#pragma once

#include "ConnectionRecord.h"
#include "LoraRecord.h"
#include "NbiotRecord.h"
#include "TimingRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Everything a save or a configuration file takes from the window, as plain values.

struct ResponseCells {
    std::optional<QString> request;  // column 0: the request's row position; none: no cell
    QString offset;
    QString length;
};

struct ConfigValues {
    QString connectedTo;  // the converter's mode word, named in messages
    ConnectionSettings connection;
    QStringList requests;  // one text per twRequests row; empty for a missing cell
    QList<ResponseCells> responses;
    TimingValues timing;
    LoraSettings lora;
    NbiotSettings nbiot;
    QString setDevAddrText;  // leSetDevAddr
    QString devAddrText;     // leDevAddr: the DEVADDR last read
    int useLuaIndex = 0;     // cbUseLua as it is: -1 without a selection
    QString luaCode;         // teLuaCode
    QString devEuiText;      // leDevEui
};
