/*
 * Gives tests a fixed converter state as JSON: an identity and a set of blocks, both in hex.
 */
#pragma once

#include <QJsonObject>
#include <QString>

// A simulated M-Bus converter's identity and blocks, as several load tests hold it.
namespace sampleconverter {

inline const QString IDENTITY = QStringLiteral("26011B2C4D4F5652414E5401"
                                               "00112233445566778899AABBCCDDEEFF"
                                               "FFEEDDCCBBAA99887766554433221100");

inline QJsonObject mbusState()
{
    // A new object on each call, so a test may change its copy freely. QJsonObject sorts its keys
    // as text, "19" before "2", so the order written here is not kept.
    return QJsonObject{{"identity", IDENTITY},
                       {"blocks", QJsonObject{{"1", "600900000201B80B0308"},
                                              {"5", "05105B015C1605107B017C1600"},
                                              {"6", "001304011304FF0000"},
                                              {"2", "0F00"},
                                              {"3", "0001050E"},
                                              {"19", "0000"}}}};
}

} // namespace sampleconverter
