/*
 * Converts the simulator's state to a JSON object and back. Dumping trims trailing 0xFF bytes from
 * the hex strings, and loading fills identity and blocks up to their fixed sizes again. Loading
 * checks each value by type and size and stops at the first one it refuses, with the key in the
 * error text. Values are stored as they are read, so mode, nbiot and memory may be partly changed
 * when readState returns false.
 */
#include "StateJson.h"

#include "LuaStore.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace sim {

namespace {

QString toHex(QByteArray bytes)
{
    // 01 FF 02 FF FF becomes "01FF02": an 0xFF between other bytes stays.
    while (bytes.endsWith('\xFF'))
        bytes.chop(1);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Reads `key` as hex into `bytes`, at most maxSize bytes.
bool readHex(const QJsonValue &value, const QString &key, int maxSize, QByteArray &bytes, QString *error)
{
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
    // fromHex skips characters that are not hex digits and accepts an odd digit count, so the
    // pattern has to refuse both beforehand. "0A1" fails, while a string without digits passes and
    // gives no bytes.
    if (!value.isString() || !hex.match(value.toString()).hasMatch())
        return fail(error, QStringLiteral("%1: expected a string of hexadecimal byte pairs").arg(key));
    const QByteArray read = QByteArray::fromHex(value.toString().toLatin1());
    if (read.size() > maxSize)
        return fail(error, QStringLiteral("%1: %2 bytes, at most %3 fit").arg(key).arg(read.size()).arg(maxSize));
    // Assigned after all checks, so a refused value leaves the target as it was.
    bytes = read;
    return true;
}

// As readHex, with the bytes behind the given ones 0xFF up to `size`.
bool readStored(const QJsonValue &value, const QString &key, int size, QByteArray &bytes, QString *error)
{
    if (!readHex(value, key, size, bytes, error))
        return false;
    // readHex has refused more than size bytes, so the count cannot be negative. "0A" for the
    // two-byte timing block becomes 0A FF.
    bytes += QByteArray(size - bytes.size(), '\xFF');
    return true;
}

bool readBlocks(const QJsonValue &value, Memory &memory, QString *error)
{
    if (!value.isObject())
        return fail(error, QStringLiteral("blocks: expected an object"));
    const QJsonObject blocks = value.toObject();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        bool isNumber = false;
        const uint id = it.key().toUInt(&isNumber);
        // The range is tested before the cast, since 257 would otherwise turn into 1 and name the
        // connection block. Ids are looked up as for a write, so the read alias 7 is refused.
        const std::optional<Block> block = isNumber && id <= 0xFF ? blockForId(static_cast<quint8>(id), false)
                                                                  : std::nullopt;
        if (!block)
            return fail(error, QStringLiteral("blocks: unknown block id \"%1\"").arg(it.key()));
        const BlockLayout &layout = blockLayout(*block);
        // Key 4 gives 1 as the other id. With both present the later one would silently overwrite
        // the first, so the pair is refused; a block with the same id on both variants skips the
        // test.
        const quint8 other = id == layout.mbusId ? layout.rs485Id : layout.mbusId;
        if (other != id && blocks.contains(QString::number(other)))
            return fail(error, QStringLiteral("blocks: \"%1\" and \"%2\" name the same block").arg(layout.mbusId).arg(layout.rs485Id));
        if (!readStored(it.value(), QStringLiteral("blocks.") + it.key(), layout.size, memory.block(*block), error))
            return false;
    }
    return true;
}

} // namespace

QJsonObject writeState(const QString &mode, bool nbiot, quint32 compatibility, const Memory &memory)
{
    const bool rs485 = mode == QLatin1String("RS485");
    QJsonObject blocks;
    for (const BlockLayout &layout : blockLayouts())
        blocks.insert(QString::number(rs485 ? layout.rs485Id : layout.mbusId), toHex(memory.block(layout.block)));
    // The compatibility value is widened because QJsonValue takes no unsigned integers and an int
    // could not hold values above 2147483647.
    return QJsonObject{
        {QStringLiteral("mode"), mode},
        {QStringLiteral("nbiot"), nbiot},
        {QStringLiteral("compatibility"), static_cast<qint64>(compatibility)},
        {QStringLiteral("identity"), toHex(memory.identity)},
        {QStringLiteral("blocks"), blocks},
        {QStringLiteral("lua"), toHex(memory.luaImage)},
        {QStringLiteral("time"), memory.timeSet},
    };
}

bool readState(const QJsonObject &json, QString &mode, bool &nbiot, Memory &memory, QString *error)
{
    for (auto it = json.begin(); it != json.end(); ++it) {
        const QString &key = it.key();
        const QJsonValue &value = it.value();
        if (key == QLatin1String("mode")) {
            if (!value.isString())
                return fail(error, QStringLiteral("mode: expected a string"));
            mode = value.toString();
        } else if (key == QLatin1String("nbiot")) {
            if (!value.isBool())
                return fail(error, QStringLiteral("nbiot: expected true or false"));
            nbiot = value.toBool();
        } else if (key == QLatin1String("compatibility")) {
            const double number = value.toDouble(-1);
            // A value that is no number arrives as -1. The range is tested before the cast, as
            // converting a double that does not fit is undefined; 9.5 is cast to 9 and fails the
            // last comparison.
            if (!value.isDouble() || number < 0 || number > 0xFFFFFFFFu || number != static_cast<quint32>(number))
                return fail(error, QStringLiteral("compatibility: expected a whole number from 0 to 4294967295"));
            memory.compatibility = static_cast<quint32>(number);
        } else if (key == QLatin1String("identity")) {
            if (!readStored(value, key, IdentitySize, memory.identity, error))
                return false;
        } else if (key == QLatin1String("blocks")) {
            if (!readBlocks(value, memory, error))
                return false;
        } else if (key == QLatin1String("lua")) {
            // The image is not filled up, since its length tells how far it was written. One
            // dumped with 0xFF at its end comes back shorter but reads the same through LuaStore.
            if (!readHex(value, key, LuaStore::AreaSize, memory.luaImage, error))
                return false;
        } else if (key == QLatin1String("time")) {
            if (!value.isString())
                return fail(error, QStringLiteral("time: expected a string"));
            memory.timeSet = value.toString();
        } else {
            return fail(error, QStringLiteral("unknown key \"%1\"").arg(key));
        }
    }
    return true;
}

} // namespace sim
