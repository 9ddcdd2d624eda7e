#pragma once

#include <QString>
#include <QStringList>

// The functions the converter calls in a script: "onWake", "onStartup" and
// a send function of its radio ("api.nbSend" or "api.nbAT" for NB-IoT,
// "api.loraSend" for LoRaWAN).
struct RequiredFunctionCheck {
    bool passed = false;
    // Names not found, in the order they were tested (also when it passed).
    QStringList missing;
};

// Looks for each name followed by optional whitespace and "(" anywhere in
// the text. The names are patterns: their "." matches any character.
RequiredFunctionCheck checkRequiredFunctions(const QString &code, bool isNBIoT);
