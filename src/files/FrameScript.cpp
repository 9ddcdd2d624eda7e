/*
 * Builds the commented YAML text of a prepared configuration and, as a separate step, writes it to
 * a file. frameScriptText renders each frame by dry run and collects the results as ScriptKeys in
 * document order. documentText passes each key through a writer function loaded from a module,
 * puts the comment blocks in front, and finally turns marked list items into comment lines.
 */
#include "FrameScript.h"

#include "AtomicWrite.h"
#include "ConfigDocument.h"
#include "FrameScriptComments.h"
#include "YamlKeyWriter.h"
#include "base/Modules.h"
#include "config/LuaStatusRecord.h"
#include "link/FrameCatalogue.h"
#include "link/FrameExchange.h"

#include <QRegularExpression>

#include <functional>
#include <variant>

using nlohmann::json;

namespace {

Failure notSaved(const UiText &reason)
{
    return Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Failed to save YAML file!")), reason);
}

// One top-level key with the comment blocks written before it.
struct ScriptKey {
    const char *key;
    // The alternative held decides the YAML form: a QString is written as a single value, a
    // QStringList as a list.
    std::variant<QString, QStringList> value;
    QList<CommentBlock> blocks;
};

QString frameText(const ConfigEntry &entry, const QByteArray &payload) { return sendFrameDryRun(entry, payload); }

// Entries of a table, each behind its comment item; the end entry comes last.
QStringList listItems(const ConfigEntry &entry, const QList<QByteArray> &entries,
                      const std::function<QString(int)> &commentOf)
{
    // Three entries give six items: comment 0, frame 0, comment 1, frame 1, the end comment, frame
    // 2. commentOf is not called for the last entry.
    QStringList items;
    for (int n = 0; n < entries.size(); ++n) {
        items << (n == entries.size() - 1 ? endFrameComment() : commentOf(n));
        items << frameText(entry, entries.at(n));
    }
    return items;
}

// The texts of the rows that became request entries: rows of blanks only are skipped when preparing.
QStringList writtenRequestTexts(const QStringList &rows)
{
    // Keeps text n beside request entry n: the rows "A", " ", "B" give "A", "B", so entry 1 is
    // commented with "B" and not with the blank row.
    QStringList texts;
    for (const QString &text : rows) {
        if (!text.trimmed().isEmpty())
            texts << text;
    }
    return texts;
}

std::string yamlOf(YamlOfKeyFunction *write, const ScriptKey &key)
{
    YamlKey yamlKey;
    yamlKey.key = key.key;
    if (const auto *items = std::get_if<QStringList>(&key.value)) {
        yamlKey.isList = true;
        for (const QString &item : *items)
            yamlKey.items.push_back(item.toStdString());
    } else {
        // A single value travels as the only item, with isList left unset.
        yamlKey.items.push_back(std::get<QString>(key.value).toStdString());
    }
    std::string yaml;
    write(yamlKey, &yaml);
    return yaml;
}

QString documentText(YamlOfKeyFunction *write, const QList<ScriptKey> &keys)
{
    QStringList lines;
    for (const ScriptKey &key : keys) {
        for (const CommentBlock &block : key.blocks)
            lines << commentLines(block);
        lines << QString::fromStdString(yamlOf(write, key));
    }
    QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // A comment item, written as a list item with or without quotes, becomes
    // a comment line in its place. Blanks only: a match never joins two lines.
    static const QRegularExpression commentItem(QStringLiteral("-?[ \\t]*[\"']*") + QRegularExpression::escape(COMMENT_ITEM_MARK));
    // "  - CMT|abc" becomes "  # abc": the indentation before the dash stays. The mark has to be
    // escaped because its "|" would otherwise add an empty alternative that matches at every
    // position.
    return text.replace(commentItem, QStringLiteral("# "));
}

} // namespace

bool usesLua(const PreparedConfig &prepared)
{
    // The emptiness test comes first so that the flag is read only from a status that exists. Any
    // flag other than USE_LUA_NO counts as Lua on.
    return !prepared.luaStatus.isEmpty() && luaUseFlag(prepared.luaStatus) != USE_LUA_NO;
}

Result<std::optional<QByteArray>> frameScriptText(const PreparedConfig &prepared, const ConfigValues &values,
                                                  BusVariant bus, bool useOnlyLua, bool isNBIoT,
                                                  const QStringList &luaItems)
{
    QString writerMissing;
    // The cast must match the function the module exports, since nothing checks the signature at
    // run time.
    auto *write = reinterpret_cast<YamlOfKeyFunction *>(moduleEntry(YAML_MODULE, YAML_KEY_ENTRY, &writerMissing));
    if (!write)
        return notSaved(UiText::plain(writerMissing));
    // Values that give no document lead to a successful result holding nothing, which callers must
    // tell apart from the failure above.
    const std::optional<json> document = buildConfigDocument(values, isNBIoT);
    if (!document)
        return std::optional<QByteArray>();
    const QString &mode = values.connectedTo;
    const bool luaUsed = usesLua(prepared);

    // Kept in a variable because the same frame text is both the key's value and the material for
    // its comment block, as with the frames below.
    const QString time = frameText(CFGMGR_FRAME_CMD_SET_TIME_DATE, prepared.time.frame);
    QList<ScriptKey> keys;
    keys << ScriptKey{"time_and_date", time,
                      {frameDescriptionBlock(), currentTimeBlock(prepared.time.human, time)}};
    if (!useOnlyLua) {
        const QString settings = frameText(busEntries(bus).settings, prepared.settings);
        keys << ScriptKey{"settings", settings, {generalSettingsBlock(*document, settings)}};
    }
    const QString timing = frameText(CFGMGR_FRAME_TIMING, prepared.timing);
    keys << ScriptKey{"timing", timing, {timingBlock(*document, timing)}};
    if (isNBIoT) {
        const QString nbiot = frameText(CFGMGR_FRAME_NBIOT, prepared.nbiot);
        keys << ScriptKey{"nbiot", nbiot, {nbiotBlock(*document, nbiot)}};
    } else {
        const QString lora = frameText(CFGMGR_FRAME_LORA, prepared.lora);
        keys << ScriptKey{"lora", lora, {loraBlock(*document, lora)}};
    }
    const QString luaStatus = frameText(CFGMGR_FRAME_CMD_LUA_STATUS, prepared.luaStatus);
    keys << ScriptKey{"lua_status", luaStatus, {luaStatusBlock(luaUsed, luaStatus)}};
    // The script's frames replace both tables. luaItems already alternates comments and frames, so
    // it bypasses listItems.
    if (luaUsed) {
        keys << ScriptKey{"lua", luaItems, {luaCodeBlock(values.luaCode)}};
    } else {
        const QStringList requestTexts = writtenRequestTexts(values.requests);
        keys << ScriptKey{"requests",
                          listItems(busEntries(bus).requests, prepared.requests,
                                    [&](int n) { return requestComment(mode, prepared.requests.at(n), requestTexts.value(n)); }),
                          {listBlock(mode, QStringLiteral("requests"))}};
        keys << ScriptKey{"responses",
                          listItems(busEntries(bus).responses, prepared.responses,
                                    [&](int n) { return responseComment(mode, prepared.responses.at(n)); }),
                          {listBlock(mode, QStringLiteral("responses"))}};
    }
    // Stands last so that someone sending the frames from top to bottom resets the converter after
    // its settings; the frame has no payload.
    keys << ScriptKey{"reset", frameText(CFGMGR_FRAME_CMD_RESET, {}), {resetBlock()}};
    return std::optional(documentText(write, keys).toUtf8());
}

Result<void> saveFrameScript(const QString &path, const QByteArray &text)
{
    const Result<void> written = writeFileAtomically(path, text, true);
    if (!written)
        return notSaved(written.failure().text);
    return Done{};
}
