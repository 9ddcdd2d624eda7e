/*
 * Builds a text as a list of parts, each either a source text with its values or plain text, and
 * joins them only when the result is asked for. Adding a value or a part returns a new object and
 * leaves the old one unchanged. Translation comes before the values are filled in, so the lookup
 * sees the source text without them.
 */
#include "base/UiText.h"

#include <QCoreApplication>

UiText UiText::tr(const char *source)
{
    UiText text;
    text.m_parts.append(Part{QByteArray(source), QString(), {}});
    return text;
}

UiText UiText::plain(const QString &text)
{
    UiText result;
    result.m_parts.append(Part{QByteArray(), text, {}});
    return result;
}

UiText UiText::arg(const QString &value) const
{
    UiText result = *this;
    // Searches backwards past plain parts: after tr("%1 left") + "!", a value still reaches "%1
    // left".
    for (int i = result.m_parts.size() - 1; i >= 0; --i) {
        if (!result.m_parts[i].source.isEmpty()) {
            result.m_parts[i].args.append(value);
            break;
        }
    }
    return result;
}

UiText UiText::arg(int value) const { return arg(QString::number(value)); }

UiText UiText::operator+(const UiText &other) const
{
    UiText result = *this;
    result.m_parts.append(other.m_parts);
    return result;
}

UiText UiText::operator+(const QString &plainText) const { return *this + plain(plainText); }

bool UiText::isEmpty() const
{
    for (const Part &part : m_parts) {
        if (!part.source.isEmpty() || !part.plain.isEmpty())
            return false;
    }
    return true;
}

namespace {

QString withArgs(QString text, const QStringList &args)
{
    // QString::arg replaces the lowest marker left, so the first value fills %1 even where a
    // translation puts %2 before it.
    for (const QString &value : args)
        text = text.arg(value);
    return text;
}

} // namespace

QString UiText::translated() const
{
    QString text;
    for (const Part &part : m_parts) {
        text += part.source.isEmpty()
                    ? part.plain
                    : withArgs(QCoreApplication::translate("MainWindow", part.source.constData()), part.args);
    }
    return text;
}

QString UiText::source() const
{
    QString text;
    for (const Part &part : m_parts)
        text += part.source.isEmpty() ? part.plain : withArgs(QString::fromUtf8(part.source), part.args);
    return text;
}
