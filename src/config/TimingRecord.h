#pragma once

#include <QByteArray>

// The 2-byte timing block: the reporting period in minutes.

constexpr int TIMING_SIZE = 2;
constexpr int TIMING_MIN = 3;     // sbTiming
constexpr int TIMING_MAX = 1439;
constexpr int NBIOT_TIMING_MIN = 0;  // sbNBIOTTiming
constexpr int NBIOT_TIMING_MAX = 32767;  // every period the block holds, read signed

// The two spin boxes that show the period: one for LoRaWAN, one for NB-IoT.
struct TimingValues {
    int minutes = 10;
    int nbiotMinutes = 0;

    bool operator==(const TimingValues &o) const { return minutes == o.minutes && nbiotMinutes == o.nbiotMinutes; }
};

QByteArray encodeTiming(int minutes);

// Read signed; each spin box gets the value clamped to its own range.
// Bytes that did not all arrive leave `shown` as it is.
TimingValues decodeTiming(const QByteArray &bytes, TimingValues shown = {});
