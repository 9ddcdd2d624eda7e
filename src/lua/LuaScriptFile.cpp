/*
 * Encodes the editor's text in the system's 8-bit encoding and writes it through a QSaveFile,
 * turning a failure of either step into a refusal with its own detail.
 */
#include "LuaScriptFile.h"

#include "base/RunLog.h"

#include <QSaveFile>
#include <QTextCodec>

namespace {

Failure saveFailed(const UiText &detail)
{
    return Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Failed to save lua file!")), detail);
}

} // namespace

Result<void> saveLuaScript(const QString &fileName, const QString &text)
{
    const QTextCodec *codec = QTextCodec::codecForLocale();
    // Tested before the file is opened, since fromUnicode() would put replacement characters where
    // it cannot encode.
    if (!codec->canEncode(text)) {
        print("Lua file not saved: the system's encoding ", codec->name(), " cannot store the text");
        return saveFailed(UiText::tr(QT_TRANSLATE_NOOP(
            "MainWindow", "The script holds characters that the system's encoding cannot store")));
    }
    const QByteArray bytes = codec->fromUnicode(text);
    QSaveFile file(fileName);
    // commit() comes last and is skipped after an earlier failure; the old file then stays, as the
    // QSaveFile drops what it has written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() || !file.commit()) {
        print("Lua file not saved to ", fileName, ": ", file.errorString());
        return saveFailed(UiText::plain(file.errorString()));
    }
    print("Lua file saved to ", fileName);
    return Done{};
}
