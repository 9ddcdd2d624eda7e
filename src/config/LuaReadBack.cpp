#include "LuaReadBack.h"

#include "ByteFields.h"
#include "link/FrameCodec.h"

namespace {

const QByteArray ESCAPE_HEADER("\xFE\xFE\xFE\xFE", 4);
constexpr int HEADER_SIZE = 8;

} // namespace

bool LuaSourceCollector::take(const QByteArray &chunk, QString *problem)
{
    // Erased flash reads as 0xFF, which UTF-8 text never holds: a chunk of
    // it where the source should be (or as the first chunk) ends the image,
    // as after an upload that stopped halfway. The bytecode may hold such
    // a run; it is skipped unlooked-at.
    const bool erased = !chunk.isEmpty() && chunk.count('\xFF') == chunk.size();
    if (erased && (!m_firstTaken || m_skip < static_cast<quint64>(chunk.size()))) {
        m_firstTaken = true;
        m_ended = true;
        return true;
    }
    // An image without the escape header is all source, from its first byte.
    if (!m_firstTaken && chunk.startsWith(ESCAPE_HEADER)) {
        const std::optional<quint32> bytecodeLength = unsignedField(chunk, ESCAPE_HEADER.size(), 4);
        if (!bytecodeLength) {
            *problem = QStringLiteral("the image header is cut short");
            return false;
        }
        m_skip = HEADER_SIZE + quint64{*bytecodeLength};
        if (m_skip > CONVERTER_FLASH_SIZE) {
            *problem = QStringLiteral("the image header gives %1 bytes of bytecode, more than the converter's flash holds")
                           .arg(*bytecodeLength);
            return false;
        }
    }
    m_firstTaken = true;
    for (const char byte : chunk) {
        if (m_ended)
            break;
        if (m_skip > 0)
            --m_skip;
        else if (byte == '\0')
            m_ended = true;
        else
            m_source.append(byte);
    }
    return true;
}

QString luaSourceText(const QByteArray &source)
{
    const QString text = QString::fromUtf8(source);
    return text.toUtf8() == source ? text : decodeAnswer(source);
}
