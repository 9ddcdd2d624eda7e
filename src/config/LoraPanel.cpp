/*
 * Works out texts from what the LoRa controls hold, without changing a control or sending anything
 * itself. The two power functions put the same parsed number through the same comparison, so an
 * explanation exists exactly when the verdict is the red one; a change to the limit test has to be
 * made in both. The command builders share one formatter for the clipboard text and the log text,
 * which differ in the key fields alone.
 */
#include "LoraPanel.h"

#include "TextRules.h"

#include <QRegularExpression>

std::optional<UiText> complianceVerdict(const QString &powerText, int antennaGainDbi, int lossesDb)
{
    // For "14 dBm" with 3 dBi gain and 1 dB losses the bound is 14 - 3 + 1 = 12, and 14 is above
    // it, so the verdict is red. With 3 dB losses the bound is 14 and the settings comply.
    const std::optional<qint64> power = parseDecimal(powerText.section(QLatin1Char(' '), 0, 0));
    if (!power)
        return std::nullopt;
    // power + gain - losses > limit, without adding to a number that may be huge.
    if (*power > MAX_RADIATED_POWER_DBM - antennaGainDbi + lossesDb)
        return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "<div style=\"color: red;\">Settings NOT Compliant with</div>"));
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "<div style=\"color: lime;\">Settings Compliant with</div>"));
}

std::optional<UiText> complianceProblem(const QString &powerText, int antennaGainDbi, int lossesDb)
{
    const std::optional<qint64> power = parseDecimal(powerText.section(QLatin1Char(' '), 0, 0));
    if (!power || *power <= MAX_RADIATED_POWER_DBM - antennaGainDbi + lossesDb)
        return std::nullopt;
    // In floating point: a typed power may be too near the largest number to add to.
    const double radiated = double(*power) + antennaGainDbi - lossesDb;
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Tx power %1 dBm + gain %2 dBi - losses %3 dB<br>= %4 dBm, "
                                                      "above the limit of %5 dBm"))
        .arg(QString::number(*power))
        .arg(antennaGainDbi)
        .arg(lossesDb)
        .arg(QString::number(radiated, 'f', 0))
        .arg(MAX_RADIATED_POWER_DBM);
}

std::optional<UiText> devAddrProblem(const QString &text)
{
    // Counts on a copy, as remove() changes the string in place. "12 34" counts as 4 digits and
    // gets the message.
    const int digits = QString(text).remove(QLatin1Char(' ')).size();
    if (digits == 0 || digits == DEVADDR_DIGITS)
        return std::nullopt;
    return UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "DEVADDR has to be 8 bytes long."));
}

namespace {

QString masked(const QString &key)
{
    static const QRegularExpression hexDigit(QStringLiteral("[0-9A-Fa-f]"));
    // Characters that are not hex digits stay, so a masked key keeps its length and separators.
    return QString(key).replace(hexDigit, QStringLiteral("*"));
}

QString addCommand(const LoraIdentityTexts &ids, const QString &applicationKey)
{
    return QStringLiteral("lora-query -a ") + ids.devAddr + QStringLiteral(" A ") + applicationKey
           + QLatin1Char(' ') + ids.devEui + QLatin1Char(' ') + ids.nwsKey + QLatin1Char(' ') + ids.appsKey
           + QLatin1Char(' ');
}

QString quoted(const QString &command) { return QLatin1Char('"') + command + QLatin1Char('"'); }

LoraQueryCopy copied(const QString &command, const QString &logCommand)
{
    return {command, UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Copied to clipboard!")), quoted(command),
            quoted(logCommand)};
}

} // namespace

LoraQueryCopy loraQueryAdd(const LoraIdentityTexts &ids, const QString &applicationKey)
{
    // Built twice rather than masked afterwards: a key's digits may also occur in DEVADDR or DEVEUI.
    const LoraIdentityTexts maskedIds{ids.devAddr, ids.devEui, masked(ids.nwsKey), masked(ids.appsKey)};
    return copied(addCommand(ids, applicationKey), addCommand(maskedIds, masked(applicationKey)));
}

LoraQueryCopy loraQueryDelete(const QString &devAddr)
{
    // No key is in this command, so the log gets it unmasked.
    const QString command = QStringLiteral("lora-query -d ") + devAddr;
    return copied(command, command);
}
