/*
 * Applies one received entry by parsing the stored table into a list, changing the list and
 * writing the whole table back with its end mark. The rest of the block is filled with 0xFF, so
 * its size stays the same. A refused entry leaves the stored bytes untouched.
 */
#include "Tables.h"

#include <QList>

namespace sim::tables {

namespace {

constexpr int ResponseRecord = 3;
constexpr int LastRequestNumber = 100; // a larger first byte ends the list

QList<QByteArray> requestEntries(const QByteArray &stored)
{
    QList<QByteArray> entries;
    int at = 0;
    while (at < stored.size()) {
        const int length = static_cast<quint8>(stored.at(at));
        // An unconfigured block begins with 0xFF, a length of 255, and so counts as an empty
        // table. The last test stops a body that would run past the block.
        if (length == 0 || length > MaxRequestBody || at + 1 + length > stored.size())
            break;
        entries.append(stored.mid(at + 1, length));
        at += 1 + length;
    }
    return entries;
}

QList<QByteArray> responseEntries(const QByteArray &stored)
{
    QList<QByteArray> entries;
    for (int at = 0; at + ResponseRecord <= stored.size(); at += ResponseRecord) {
        // Stops at the end record as well as at 0xFF fill.
        if (static_cast<quint8>(stored.at(at)) > LastRequestNumber)
            break;
        entries.append(stored.mid(at, ResponseRecord));
    }
    return entries;
}

// Applies entry `number` (or the end entry when `entry` is empty) to the list.
bool applyEntry(QList<QByteArray> &entries, int number, const QByteArray &entry)
{
    if (number > entries.size())
        return false;
    // With 3 entries held, number 1 keeps entry 0 and drops two, while number 3 drops none and
    // appends; 4 was refused above because it would leave a gap.
    entries.erase(entries.begin() + number, entries.end());
    if (!entry.isEmpty())
        entries.append(entry);
    return true;
}

bool store(QByteArray &stored, const QByteArray &records, const QByteArray &endMark)
{
    const QByteArray used = records + endMark;
    // In the 192-byte response block 63 records and the end record fit exactly; a 64th is refused.
    if (used.size() > stored.size())
        return false;
    stored = used + QByteArray(stored.size() - used.size(), '\xFF');
    return true;
}

} // namespace

bool writeRequestEntry(QByteArray &stored, const QByteArray &payload)
{
    const int number = static_cast<quint8>(payload.at(0));
    // The payload needs at least its two leading bytes. A length of 0 gives an empty body, which
    // applyEntry takes as the end entry.
    const QByteArray body = payload.mid(2, static_cast<quint8>(payload.at(1)));
    QList<QByteArray> entries = requestEntries(stored);
    if (!applyEntry(entries, number, body))
        return false;
    QByteArray records;
    for (const QByteArray &entry : entries)
        records += QByteArray(1, static_cast<char>(entry.size())) + entry;
    return store(stored, records, QByteArray(1, '\0'));
}

bool writeResponseEntry(QByteArray &stored, const QByteArray &payload)
{
    const int number = static_cast<quint8>(payload.at(0));
    const QByteArray record = payload.mid(1, ResponseRecord);
    const bool isEnd = static_cast<quint8>(record.at(0)) == ResponsesEnd;
    QList<QByteArray> entries = responseEntries(stored);
    if (!applyEntry(entries, number, isEnd ? QByteArray() : record))
        return false;
    // The size is passed because the record contains zero bytes, at which a plain C string would
    // end.
    return store(stored, entries.join(), QByteArray("\xFF\x00\x00", ResponseRecord));
}

} // namespace sim::tables
