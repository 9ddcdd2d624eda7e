#pragma once

#include "ConverterSim.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <memory>

// The simulator's sample converter (two M-Bus requests, two responses, a
// LoRa block), turned into the converter of the mode and radio asked for.
inline QJsonObject sampleState(const QString &mode = QStringLiteral("MBUS"), bool nbiot = false)
{
    QFile file(QStringLiteral(SIM_SAMPLES_DIR "/mbus-sample.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the sample state %s", qPrintable(file.fileName()));
    QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject blocks = state.value("blocks").toObject();
    if (mode == QLatin1String("RS485")) {
        // An RS485 converter keeps its bus blocks under their own ids, and asks Modbus questions.
        blocks.insert("4", blocks.take("1"));
        blocks.insert("9", QStringLiteral("081103006B00037687080103000A0004640B00"));
        blocks.insert("10", blocks.take("6"));
        blocks.remove("5");
    }
    if (nbiot)
        blocks.insert("32", QStringLiteral("0A00000133160100"));
    state.insert("blocks", blocks);
    state.insert("mode", mode);
    state.insert("nbiot", nbiot);
    return state;
}

// The sample M-Bus converter, running in memory; null with the reason when it did not start.
inline std::shared_ptr<sim::ConverterSim> startedSampleConverter(QString *error)
{
    sim::SimOptions options;
    options.mode = QStringLiteral("MBUS");
    auto converter = std::make_shared<sim::ConverterSim>(options);
    if (!converter->loadState(sampleState(), error) || !converter->startInMemory(error))
        return nullptr;
    return converter;
}
