/*
 * Applies two test settings from environment variables, each only when its value is usable.
 */
#include "TestHooks.h"

#include "base/Clock.h"
#include "base/ProtocolTiming.h"

#include <QDateTime>

namespace testhooks {

void apply()
{
    bool isNumber = false;
    const double scale = qEnvironmentVariable("MOVRANT_CLI_TEST_TIMING_SCALE").toDouble(&isNumber);
    // Unset, non-numeric, zero or negative values leave the timing as it is.
    if (isNumber && scale > 0)
        timing::setTimingScaleForTests(scale);
    const QDateTime clock = QDateTime::fromString(qEnvironmentVariable("MOVRANT_CLI_TEST_CLOCK"), Qt::ISODateWithMs);
    if (clock.isValid())
        wallclock::fixForTests(clock);
}

} // namespace testhooks
