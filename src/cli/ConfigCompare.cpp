/*
 * Compares two configuration documents and describes each difference as one line with its path,
 * the written value and the value read back. compare() walks both documents together and shortens
 * long values around the point where they part. asHeldByConverter() prepares a document for this
 * by giving its request and response lists the form a read-back has.
 */
#include "ConfigCompare.h"

#include "files/ConfigDocument.h"

#include <QString>

namespace {

// Counts the leading dots but not the trailing ones, so a shown value has at most 63 characters.
constexpr int MAX_VALUE_CHARS = 60;
// Shown in front of the first difference of two long values.
constexpr int CONTEXT_CHARS = 20;
// Entries as sent: [number, length, body] and [number, request, offset, length].
constexpr int REQUEST_BODY_AT = 2;
constexpr int RESPONSE_FIELDS_AT = 1;

// A null pointer stands for a member that is absent, which reads differently from a JSON null,
// rendered as "null".
QString rendering(const nlohmann::json *value)
{
    return value ? QString::fromStdString(value->dump()) : QStringLiteral("(missing)");
}

// Where the two renderings are shown from: a difference beyond the cut of
// long values would otherwise show as two equal texts.
int shownFrom(const QString &written, const QString &readBack)
{
    int same = 0;
    while (same < written.size() && same < readBack.size() && written.at(same) == readBack.at(same))
        ++same;
    // With 40 equal characters, 40 + 20 is not above 60 and the text is shown from its start. With
    // 50, it is shown from character 30, so the difference falls inside the cut.
    return same + CONTEXT_CHARS > MAX_VALUE_CHARS ? same - CONTEXT_CHARS : 0;
}

QString valueText(const QString &rendered, int from)
{
    QString text = from > 0 ? QStringLiteral("...") + rendered.mid(from) : rendered;
    if (text.size() > MAX_VALUE_CHARS)
        text = text.left(MAX_VALUE_CHARS) + QStringLiteral("...");
    return text;
}

// The result points into `parent` and lives no longer than it does.
const nlohmann::json *member(const nlohmann::json *parent, const std::string &key)
{
    if (!parent || !parent->is_object())
        return nullptr;
    const auto found = parent->find(key);
    return found == parent->end() ? nullptr : &*found;
}

// Descends only where both sides are objects. Lists are compared whole, so one changed entry gives
// one line for the list, and an object missing on one side gives one line, not one per member.
void compare(const QString &path, const nlohmann::json *written, const nlohmann::json *readBack, QStringList &lines)
{
    const bool bothObjects = written && readBack && written->is_object() && readBack->is_object();
    if (!bothObjects) {
        if (!written || !readBack || *written != *readBack) {
            const QString writtenText = rendering(written);
            const QString readBackText = rendering(readBack);
            const int from = shownFrom(writtenText, readBackText);
            lines << QStringLiteral("%1: written %2, read back %3")
                         .arg(path, valueText(writtenText, from), valueText(readBackText, from));
        }
        return;
    }
    // Used as a sorted set of the keys of both sides: a shared key is visited once, one found only
    // in the read-back is still reported, and the lines come out in key order.
    nlohmann::json keys = nlohmann::json::object();
    for (const auto &item : written->items())
        keys[item.key()] = true;
    for (const auto &item : readBack->items())
        keys[item.key()] = true;
    for (const auto &item : keys.items()) {
        const QString childPath = (path.isEmpty() ? QString() : path + QLatin1Char('/')) + QString::fromStdString(item.key());
        compare(childPath, member(written, item.key()), member(readBack, item.key()), lines);
    }
}

} // namespace

QStringList differingFields(const nlohmann::json &written, const nlohmann::json &readBack)
{
    QStringList lines;
    compare(QString(), &written, &readBack, lines);
    return lines;
}

nlohmann::json asHeldByConverter(nlohmann::json document, const PreparedConfig &prepared)
{
    // The last entry of each list is its end entry, which a read-back does not show.
    if (document.contains(cfgkey::REQUESTS)) {
        nlohmann::json requests = nlohmann::json::array();
        // Three entries give the first two; none or one gives an empty list. The bytes 01 03 10 5B
        // 00 become "105B00".
        for (int n = 0; n + 1 < prepared.requests.size(); ++n)
            requests.push_back(prepared.requests.at(n).mid(REQUEST_BODY_AT).toHex().toUpper().toStdString());
        document[cfgkey::REQUESTS] = requests;
    }
    if (document.contains(cfgkey::RESPONSES)) {
        nlohmann::json responses = nlohmann::json::array();
        for (int n = 0; n + 1 < prepared.responses.size(); ++n) {
            nlohmann::json fields = nlohmann::json::array();
            // The cast keeps bytes from 0x80 up positive where char is signed: FF becomes 255, not
            // -1. An entry 01 02 00 FF gives [2, 0, 255].
            for (const char byte : prepared.responses.at(n).mid(RESPONSE_FIELDS_AT))
                fields.push_back(static_cast<quint8>(byte));
            responses.push_back(fields);
        }
        document[cfgkey::RESPONSES] = responses;
    }
    return document;
}
