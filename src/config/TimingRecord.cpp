/*
 * Converts the reporting period between minutes and its two stored bytes.
 */
#include "TimingRecord.h"

#include "ByteFields.h"

#include <QtGlobal>

QByteArray encodeTiming(int minutes) { return littleEndian(minutes, TIMING_SIZE); }

TimingValues decodeTiming(const QByteArray &bytes, TimingValues shown)
{
    if (const std::optional<qint16> minutes = signedField16(bytes, 0)) {
        // A stored 2000 shows as 1439 and 2000; a stored -1 shows as 3 and 0.
        shown.minutes = qBound(TIMING_MIN, static_cast<int>(*minutes), TIMING_MAX);
        shown.nbiotMinutes = qBound(NBIOT_TIMING_MIN, static_cast<int>(*minutes), NBIOT_TIMING_MAX);
    }
    return shown;
}
