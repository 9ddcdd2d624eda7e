/*
 * Keeps a simulated converter as plain JSON and byte lists between runs of the command line.
 * entry() hands these out for the next run, and takeAfter() takes back what that run left. A
 * ConverterSim exists here just for a moment, to give the first state and to apply the simulator's
 * rules in loadState().
 */
#include "MemoryConverter.h"

#include "MemoryConverterFile.h"

#include <QJsonArray>

namespace {

QList<QByteArray> hexList(const QJsonValue &array)
{
    QList<QByteArray> list;
    for (const QJsonValue &item : array.toArray())
        list << QByteArray::fromHex(item.toString().toLatin1());
    return list;
}

} // namespace

MemoryConverter::MemoryConverter(sim::SimOptions options)
    : m_options(std::move(options))
{
    // Counts over the whole test process, so two converters in one run have different port names:
    // memory:converter-1, then memory:converter-2.
    static int made = 0;
    m_portName = QStringLiteral("memory:converter-%1").arg(++made);
    m_state = sim::ConverterSim(m_options).state();
}

bool MemoryConverter::loadState(const QJsonObject &state, QString *error)
{
    // The simulator's own rules for what a state may hold and what it keeps.
    sim::ConverterSim model(m_options);
    // The held state goes in first and the new one on top of it. If either load fails, m_state is
    // still the old one.
    if (!model.loadState(m_state, error) || !model.loadState(state, error))
        return false;
    m_state = model.state();
    return true;
}

void MemoryConverter::loseFrames(quint8 id, const QByteArray &payloadStart, int count)
{
    m_lostFrames = memoryconverterfile::lostFramesToJson(id, payloadStart, count);
}

QJsonObject MemoryConverter::entry() const
{
    return {{"port", m_portName},
            {"options", memoryconverterfile::optionsToJson(m_options)},
            {"state", m_state},
            {"fault", static_cast<int>(m_fault)},
            {"bootloaderFault", memoryconverterfile::bootloaderFaultToJson(m_bootloaderFault)},
            {"breakdown", memoryconverterfile::breakdownToJson(m_breakdown)},
            {"lostFrames", m_lostFrames},
            {"unplugged", m_unplugged}};
}

void MemoryConverter::takeAfter(const QJsonObject &after)
{
    m_state = after.value("state").toObject();
    m_fault = static_cast<sim::Fault>(after.value("fault").toInt());
    m_unplugged = after.value("unplugged").toBool();
    m_inConsole = after.value("inConsole").toBool();
    m_inBootloader = after.value("inBootloader").toBool();
    m_receivedFrames += hexList(after.value("receivedFrames"));
    m_bootloaderCommands += hexList(after.value("bootloaderCommands"));
    m_firmware = QByteArray::fromBase64(after.value("firmware").toString().toLatin1());
    // Otherwise entry() would send the same breakdown and lost frames into the next run too.
    m_breakdown = {};
    m_lostFrames = {};
}
