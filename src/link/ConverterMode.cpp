/*
 * Interprets the mode word of a ping answer, stores the outcome in the session and words the
 * status shown to the user, with the ConverterMode from converterModeOf as input to the other two
 * functions.
 */
#include "ConverterMode.h"

#include "ConverterSession.h"

std::optional<ConverterMode> converterModeOf(const QString &word)
{
    if (word == QLatin1String("BOOT"))
        return ConverterMode{word, true, false, std::nullopt};
    if (word == QLatin1String("MBUS"))
        return ConverterMode{word, false, false, BusVariant::Mbus};
    if (word == QLatin1String("RS485"))
        return ConverterMode{word, false, false, BusVariant::Rs485};
    if (word == QLatin1String("S0") || word == QLatin1String("DALI") || word == QLatin1String("WMBUS"))
        return ConverterMode{word, false, true, std::nullopt};
    return std::nullopt;
}

void applyConverterMode(ConverterSession &session, const ConverterMode &mode)
{
    if (mode.isBoot)
        return;
    // Written for every mode but BOOT, so MBUS after DALI sets the flag back to false, while S0
    // after RS485 leaves busVariant at Rs485.
    session.useOnlyLua.store(mode.useOnlyLua);
    if (mode.busVariant)
        session.busVariant.store(*mode.busVariant);
}

UiText connectedStatus(const ConverterMode &mode, bool nbiot)
{
    if (mode.isBoot)
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "No valid firmware has been found in device"));
    const QString nbiotMark = nbiot ? QStringLiteral(" (NB IoT)") : QString();
    return UiText::plain(mode.word + nbiotMark + QLatin1Char(' ')) + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "connected"));
}
