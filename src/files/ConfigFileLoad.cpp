/*
 * Turns the JSON of a configuration file into changes to the window's values. loadConfigFile
 * copies the values shown, reads and parses the file within limits on size and nesting, logs it
 * masked and hands it to Applier. Applier takes the members in a fixed order, replacing fields and
 * noting each changed part in ConfigLoad::applied. Refusals travel as Stop and end in
 * loadConfigFile, so parts applied before one stay in the result beside the failure.
 */
#include "ConfigFileLoad.h"

#include "ConfigDocument.h"
#include "base/RunLog.h"
#include "config/ConnectionRecord.h"
#include "config/RequestBuilder.h"
#include "config/ItemIndex.h"
#include "config/LoraRecord.h"
#include "config/LuaStatusRecord.h"
#include "config/NbiotRecord.h"
#include "config/TimingRecord.h"
#include "link/ConverterMode.h"

#include <QFile>

#include <cstdint>
#include <limits>

using nlohmann::json;

namespace {

// Configuration documents are three levels deep; far deeper nesting is no
// configuration, and would only cost stack when the document is rendered.
constexpr int MAX_NESTING = 32;

// Ends the loading at the member being applied.
struct Stop {
    UiText reason;
};

// Thrown out of the parser callback and turned into a Stop by parsed(), so no other function meets
// it.
struct TooDeep {};

// Callers test the type first because get<std::string>() on another type throws the library's
// type_error, which loadConfigFile does not catch. As this never returns, they can use the value
// right after the test.
[[noreturn]] void wrongType(const char *key)
{
    throw Stop{UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Member '%1' has the wrong type")).arg(QString(key))};
}

// The reference points into the document, which must outlive it. find() is needed because
// operator[] on a const object is undefined for an absent key.
const json &member(const json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end())
        throw Stop{UiText::plain(QStringLiteral("'%1'").arg(QString(key)))};
    return *found;
}

const json &objectMember(const json &object, const char *key)
{
    const json &value = member(object, key);
    if (!value.is_object())
        wrongType(key);
    return value;
}

const json &arrayMember(const json &object, const char *key)
{
    const json &value = member(object, key);
    if (!value.is_array())
        wrongType(key);
    return value;
}

// Only numbers written as integers count: 5.0 is a float to the parser and gives nothing, where
// get<qint64>() alone would convert it silently.
std::optional<qint64> integerOf(const json &value)
{
    // Asked first because is_number_integer() is true for unsigned numbers too. A number above the
    // qint64 range is capped: 9223372036854775808 gives 9223372036854775807 instead of turning
    // negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
        return static_cast<qint64>(qMin(number, largest));
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

qint64 integerMember(const json &object, const char *key)
{
    const std::optional<qint64> number = integerOf(member(object, key));
    if (!number)
        wrongType(key);
    return *number;
}

QString stringMember(const json &object, const char *key)
{
    const json &value = member(object, key);
    if (!value.is_string())
        wrongType(key);
    return QString::fromStdString(value.get<std::string>());
}

// Bounds in 64 bits before narrowing: 4294967297 becomes `high`, while casting first would make it
// 1.
int clamped(qint64 value, int low, int high) { return static_cast<int>(qBound<qint64>(low, value, high)); }

// The item whose text is the number, else the first item.
QString itemNamingNumber(const QStringList &items, qint64 number, const QString &suffix = QString())
{
    // With the suffix " dBm", 14 looks for the item "14 dBm". The list must not be empty, as
    // first() needs an item.
    const QString text = QString::number(number) + suffix;
    return items.contains(text) ? text : items.first();
}

int indexOfTextOrFirst(const QStringList &items, const QString &text) { return qMax(0, items.indexOf(text)); }

class Applier {
public:
    explicit Applier(ConfigLoad &load)
        : m_load(load)
    {
    }

    void apply(const json &document)
    {
        if (!document.is_object())
            throw Stop{UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The file does not hold a JSON object"))};
        // Without the section this branch is still taken when the connected converter needs it, so
        // that objectMember fails naming 'connection'.
        if (document.contains(cfgkey::CONNECTION) || busSettingsNeeded()) {
            const bool useLua = applyConnection(objectMember(document, cfgkey::CONNECTION));
            // With Lua on but no "lua" member, the code shown stays; with Lua off, a stored script
            // is ignored, whatever its type.
            if (useLua && document.contains(cfgkey::LUA))
                set(LoadedPart::LuaCode, m_values.luaCode, stringMember(document, cfgkey::LUA));
            applyRequests(document);
            applyResponses(document);
        } else if (document.contains(cfgkey::LUA)) {
            // Saved while a converter without a meter bus (S0) was connected:
            // no bus settings, no tables, and Lua is what it runs.
            set(LoadedPart::LuaCode, m_values.luaCode, stringMember(document, cfgkey::LUA));
        }
        // Required even in a file without "connection". The one number is bounded separately to
        // the range of each of the two controls.
        const qint64 period = integerMember(document, cfgkey::PERIOD);
        set(LoadedPart::Period, m_values.timing,
            TimingValues{clamped(period, TIMING_MIN, TIMING_MAX), clamped(period, NBIOT_TIMING_MIN, NBIOT_TIMING_MAX)});
        if (document.contains(cfgkey::LORA))
            applyLora(objectMember(document, cfgkey::LORA));
        if (document.contains(cfgkey::NBIOT))
            applyNbiot(objectMember(document, cfgkey::NBIOT));
    }

private:
    // The value is read from the document before this runs, so a missing or mistyped member throws
    // with neither the field nor the list touched.
    template <typename T>
    void set(LoadedPart part, T &field, T value)
    {
        field = std::move(value);
        m_load.applied << part;
    }

    // A save to the converter connected now writes the bus settings and the
    // tables, so a file for it must hold them. Without a converter, or with
    // one that runs only its script, a file may leave them out.
    bool busSettingsNeeded() const
    {
        const std::optional<ConverterMode> mode = converterModeOf(m_values.connectedTo);
        return mode && !mode->isBoot && !mode->useOnlyLua;
    }

    // Whether the file asks for the Lua code.
    bool applyConnection(const json &c)
    {
        ConnectionSettings &s = m_values.connection;
        // A number outside the known choices selects nothing (-1) without stopping the load, and
        // counts as Lua off for the caller.
        const qint64 useLua = integerMember(c, cfgkey::USE_LUA);
        set(LoadedPart::UseLua, m_values.useLuaIndex, useLua >= USE_LUA_NO && useLua <= USE_LUA_YES ? static_cast<int>(useLua) : -1);
        set(LoadedPart::Parity, s.parityIndex, itemIndexOrNone(PARITY_ITEMS, integerMember(c, cfgkey::PARITY)));
        set(LoadedPart::Baudrate, s.baudText, itemNamingNumber(BAUD_RATE_ITEMS, integerMember(c, cfgkey::BAUDRATE)));
        // The file holds the count and the items are indexed from 0, so 2 looks up index 1.
        // value() gives an empty text for an index outside the list.
        const int stopBitsIndex = itemIndexOrNone(STOP_BITS_ITEMS, integerMember(c, cfgkey::STOP_BITS) - 1);
        set(LoadedPart::StopBits, s.stopBitsText, STOP_BITS_ITEMS.value(stopBitsIndex));
        set(LoadedPart::DataBits, s.dataBitsText, itemNamingNumber(DATA_BITS_ITEMS, integerMember(c, cfgkey::DATA_BITS)));
        set(LoadedPart::Timeout, s.timeoutMs, clamped(integerMember(c, cfgkey::TIMEOUT), TIMEOUT_MIN_MS, TIMEOUT_MAX_MS));
        set(LoadedPart::Retry, s.retries, clamped(integerMember(c, cfgkey::RETRY), RETRIES_MIN, RETRIES_MAX));
        return useLua == USE_LUA_YES;
    }

    // Elements are appended one by one, so a bad one leaves those before it: if the third is a
    // number, two requests remain and the failure names 'requests'.
    void applyRequests(const json &document)
    {
        set(LoadedPart::Requests, m_values.requests, QStringList());
        for (const json &text : arrayMember(document, cfgkey::REQUESTS)) {
            if (!text.is_string())
                wrongType(cfgkey::REQUESTS);
            m_values.requests << QString::fromStdString(text.get<std::string>());
            warnOfRefusedModbus(m_values.requests.size() - 1, m_values.requests.last());
        }
    }

    // Stored files keep working: a Modbus request that the request dialog
    // would refuse now (a read from slave 0, too many registers...) loads
    // and is written as it stands, with a note in the run log.
    static void warnOfRefusedModbus(int number, const QString &text)
    {
        // fromHex() skips characters that are not hex digits, so without this test a different
        // frame from the one in the text could be judged.
        if (!RequestBuilder::isHex(text) || text.size() % 2 != 0)
            return;
        const std::optional<RequestBuilder::ModbusRequest> request =
            RequestBuilder::parseModbusFrame(QByteArray::fromHex(text.toLatin1()));
        if (!request)
            return;
        if (const std::optional<UiText> problem = RequestBuilder::requestProblem(*request))
            print("Warning: request ", number, " (", text, ") breaks the Modbus rules, kept as it is: ",
                  problem->source());
    }

    // A row is exactly three integers: [0, 3, 2] becomes the cells "0", "3" and "2". Ranges are
    // not checked here, and rows before a bad one remain.
    void applyResponses(const json &document)
    {
        set(LoadedPart::Responses, m_values.responses, QList<ResponseCells>());
        for (const json &row : arrayMember(document, cfgkey::RESPONSES)) {
            if (!row.is_array() || row.size() != 3)
                wrongType(cfgkey::RESPONSES);
            const std::optional<qint64> request = integerOf(row.at(0));
            const std::optional<qint64> offset = integerOf(row.at(1));
            const std::optional<qint64> length = integerOf(row.at(2));
            if (!request || !offset || !length)
                wrongType(cfgkey::RESPONSES);
            m_values.responses << ResponseCells{QString::number(*request), QString::number(*offset),
                                                QString::number(*length)};
        }
    }

    // Confirmed and ADR are stored as item positions, the data rate as an item's text and the
    // power as a bare number, hence the different lookups. An unknown data rate or power selects
    // the first item instead of failing.
    void applyLora(const json &lora)
    {
        LoraSettings &s = m_values.lora;
        set(LoadedPart::LoraConfirmed, s.confirmedIndex,
            itemIndexOrNone(LORA_CONFIRMED_ITEMS, integerMember(lora, cfgkey::CONFIRMED)));
        set(LoadedPart::LoraDataRate, s.dataRateIndex,
            indexOfTextOrFirst(LORA_DATA_RATE_ITEMS, stringMember(lora, cfgkey::DATA_RATE)));
        set(LoadedPart::LoraAdr, s.adrIndex, itemIndexOrNone(LORA_ADR_ITEMS, integerMember(lora, cfgkey::ADR)));
        // Unlike a read from the converter, an odd power is not rounded down.
        set(LoadedPart::LoraPower, s.powerText,
            itemNamingNumber(LORA_POWER_ITEMS, integerMember(lora, cfgkey::TX_POWER), QStringLiteral(" dBm")));
    }

    void applyNbiot(const json &nbiot)
    {
        // The port must be an integer but is kept as text, with no range check here.
        NbiotSettings &s = m_values.nbiot;
        set(LoadedPart::NbiotIp, s.ipText, stringMember(nbiot, cfgkey::IP));
        set(LoadedPart::NbiotPort, s.portText, QString::number(integerMember(nbiot, cfgkey::PORT)));
        set(LoadedPart::NbiotProtocol, s.protocolIndex,
            indexOfTextOrFirst(NBIOT_PROTOCOL_ITEMS, stringMember(nbiot, cfgkey::PROTOCOL)));
    }

    // Must stay declared before m_values, whose initializer uses it.
    ConfigLoad &m_load;
    ConfigValues &m_values = m_load.values;
};

UiText notReadable(const QString &reason)
{
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The file cannot be read: %1")).arg(reason);
}

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Stop{notReadable(file.errorString())};
    // Read at most one byte more than allowed: devices and pipes have no size to check first.
    const QByteArray bytes = file.read(MAX_CONFIG_FILE_BYTES + 1);
    // Exactly 4194304 bytes pass; a 4194305th shows that the file is larger.
    if (bytes.size() > MAX_CONFIG_FILE_BYTES)
        throw Stop{UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The file is larger than %1 MiB, too large for a configuration"))
                       .arg(static_cast<int>(MAX_CONFIG_FILE_BYTES / (1024 * 1024)))};
    // The returned array alone cannot tell a failed read from a short file.
    if (file.error() != QFileDevice::NoError)
        throw Stop{notReadable(file.errorString())};
    return bytes;
}

json parsed(const QByteArray &text)
{
    try {
        // Runs while parsing, so too deep a file is abandoned before the rest of it is built.
        // Returning true keeps the value.
        return json::parse(text.begin(), text.end(), [](int depth, json::parse_event_t, json &) {
            if (depth > MAX_NESTING)
                throw TooDeep{};
            return true;
        });
    } catch (const json::parse_error &e) {
        throw Stop{UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The file is not JSON: error at byte %1"))
                       .arg(QString::number(e.byte))};
    } catch (const TooDeep &) {
        throw Stop{UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The file nests values deeper than %1 levels"))
                       .arg(MAX_NESTING)};
    }
}

} // namespace

ConfigLoad loadConfigFile(const QString &path, const ConfigValues &shown)
{
    ConfigLoad load{shown, {}, std::nullopt};
    try {
        const json document = parsed(readWhole(path));
        // Logged before it is applied, so a document refused by Applier still appears in the log.
        print("loaded data: ", configDocumentLogText(document));
        Applier(load).apply(document);
    } catch (const Stop &stop) {
        load.failure = Failure::refused(configFileMessage(path), stop.reason);
    }
    return load;
}
