#pragma once

#include "ConverterSim.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// What the tests and movrant-cli-in-memory hand each other through the file
// named by MOVRANT_CLI_TEST_CONVERTERS: {"converters": [...]}, one object
// per port name. Before a run each holds "port", "options", "state" and the
// knobs; after it the program adds "after": what the simulator then holds
// and what it received.
namespace memoryconverterfile {

const char *const ENVIRONMENT_VARIABLE = "MOVRANT_CLI_TEST_CONVERTERS";

// The simulator an entry describes, started in memory with its knobs set.
// None, with the reason, when the entry does not describe one.
std::shared_ptr<sim::ConverterSim> startConverter(const QJsonObject &entry, QString *error);

// What a run leaves of converter, for the entry's "after".
QJsonObject after(const sim::ConverterSim &converter);

QJsonObject optionsToJson(const sim::SimOptions &options);
QJsonObject bootloaderFaultToJson(const sim::BootloaderFault &fault);
QJsonObject breakdownToJson(const sim::Breakdown &breakdown);
QJsonObject lostFramesToJson(quint8 id, const QByteArray &payloadStart, int count);

} // namespace memoryconverterfile
