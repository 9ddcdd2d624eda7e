/*
 * Translates between the simulator's types and the JSON that the test process and the in-memory
 * command line exchange. The functions ending in ToJson write parts of an entry before a run,
 * startConverter() turns an entry into a running simulator, and after() records what it holds at
 * the end. Enums travel as their integer values, so both programs must be built from the same enum
 * definitions. Byte arrays travel as hex text, the firmware as base64.
 */
#include "MemoryConverterFile.h"

#include <QJsonArray>

namespace memoryconverterfile {

namespace {

QString hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }
QByteArray bytes(const QJsonValue &hexText) { return QByteArray::fromHex(hexText.toString().toLatin1()); }

QJsonArray hexList(const QList<QByteArray> &list)
{
    QJsonArray array;
    for (const QByteArray &item : list)
        array.append(hex(item));
    return array;
}

sim::SimOptions optionsFromJson(const QJsonObject &json)
{
    sim::SimOptions options;
    // Without a "mode" the default of SimOptions stays; the other three fall back to false or
    // empty.
    options.mode = json.value("mode").toString(options.mode);
    options.nbiot = json.value("nbiot").toBool();
    options.buildDate = json.value("buildDate").toString();
    options.compatibilityAnswer = bytes(json.value("compatibilityAnswer"));
    return options;
}

} // namespace

QJsonObject optionsToJson(const sim::SimOptions &options)
{
    return {{"mode", options.mode},
            {"nbiot", options.nbiot},
            {"buildDate", options.buildDate},
            {"compatibilityAnswer", hex(options.compatibilityAnswer)}};
}

QJsonObject bootloaderFaultToJson(const sim::BootloaderFault &fault)
{
    return {{"kind", static_cast<int>(fault.kind)}, {"page", fault.page}, {"answered", fault.answered}};
}

QJsonObject breakdownToJson(const sim::Breakdown &breakdown)
{
    return {{"kind", static_cast<int>(breakdown.kind)},
            {"frameId", breakdown.frameId},
            {"framesAnswered", breakdown.framesAnswered}};
}

QJsonObject lostFramesToJson(quint8 id, const QByteArray &payloadStart, int count)
{
    return {{"id", id}, {"payloadStart", hex(payloadStart)}, {"count", count}};
}

std::shared_ptr<sim::ConverterSim> startConverter(const QJsonObject &entry, QString *error)
{
    auto converter = std::make_shared<sim::ConverterSim>(optionsFromJson(entry.value("options").toObject()));
    // The state has to load before the simulator starts; a state that is refused leaves it
    // unstarted, and the caller gets a null pointer.
    if (!converter->loadState(entry.value("state").toObject(), error) || !converter->startInMemory(error))
        return nullptr;
    converter->setFault(static_cast<sim::Fault>(entry.value("fault").toInt()));
    // A missing "page" becomes -1, while a missing "kind" or "answered" becomes 0.
    const QJsonObject bootloaderFault = entry.value("bootloaderFault").toObject();
    converter->setBootloaderFault({static_cast<sim::BootloaderFault::Kind>(bootloaderFault.value("kind").toInt()),
                                   bootloaderFault.value("page").toInt(-1), bootloaderFault.value("answered").toInt()});
    const QJsonObject breakdown = entry.value("breakdown").toObject();
    converter->setBreakdown({static_cast<sim::Breakdown::Kind>(breakdown.value("kind").toInt()),
                             static_cast<quint8>(breakdown.value("frameId").toInt()),
                             breakdown.value("framesAnswered").toInt()});
    // With no loss asked for this object is empty, its count reads as 0 and loseFrames() is not
    // called.
    const QJsonObject lost = entry.value("lostFrames").toObject();
    if (lost.value("count").toInt() > 0)
        converter->loseFrames(static_cast<quint8>(lost.value("id").toInt()), bytes(lost.value("payloadStart")),
                              lost.value("count").toInt());
    if (entry.value("unplugged").toBool())
        converter->unplug();
    return converter;
}

QJsonObject after(const sim::ConverterSim &converter)
{
    // Base64 takes four characters for three bytes where hex takes six.
    // MemoryConverter::takeAfter() has to decode each field the way it is written here.
    return {{"state", converter.state()},
            {"fault", static_cast<int>(converter.fault())},
            {"unplugged", converter.unplugged()},
            {"inConsole", converter.inConsole()},
            {"inBootloader", converter.inBootloader()},
            {"receivedFrames", hexList(converter.receivedFrames())},
            {"bootloaderCommands", hexList(converter.bootloaderCommands())},
            {"firmware", QString::fromLatin1(converter.firmware().toBase64())}};
}

} // namespace memoryconverterfile
