#include "FirmwareFile.h"

#include "BootloaderCommands.h"
#include "config/Compatibility.h"

#include <QtEndian>

namespace bootload {

namespace {

constexpr int TRAILER_SIZE = 4;

FirmwareCheck refused(const UiText &why)
{
    FirmwareCheck check;
    check.verdict = FirmwareCheck::Verdict::Refused;
    check.message.text = UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Firmware not flashed")) + QStringLiteral("!");
    check.message.informativeText = why;
    return check;
}

QString configLine(quint32 value)
{
    return QStringLiteral(" 0x%1 = %2\n").arg(value, 0, 16).arg(compatListText(value));
}

FirmwareMessage notCompatibleQuestion(quint32 fileValue, quint32 compat)
{
    return {UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Not compatible!")),
            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Firmware not compatible with connected hardware!"))
                + QStringLiteral("\n") + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "New fw config:"))
                + configLine(fileValue) + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Current fw config:"))
                + configLine(compat),
            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Do you want to force-flash this firmware?"))};
}

} // namespace

QString forceFlashButtonText() { return QStringLiteral("FLASH"); }

QString compatListText(quint32 value)
{
    QStringList quoted;
    for (const QString &name : decodeCompatVariable(value))
        quoted << QLatin1Char('\'') + name + QLatin1Char('\'');
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

FirmwareCheck checkFirmwareFile(const QByteArray &file, std::optional<quint32> compat)
{
    if (file.isEmpty()) {
        FirmwareCheck check;
        check.logLine = QStringLiteral("Firmware not loaded!");
        return check;
    }
    const bool checked = compat.value_or(0) != 0;
    if (checked && file.size() <= TRAILER_SIZE) {
        return refused(UiText::tr(QT_TRANSLATE_NOOP(
                                      "MainWindow", "The file has %1 bytes: no firmware besides the 4 bytes of "
                                                    "its compatibility value."))
                           .arg(file.size()));
    }
    const QByteArray firmware = checked ? file.left(file.size() - TRAILER_SIZE) : file;
    const int firmwareSize = checked ? firmware.size() : file.size() - TRAILER_SIZE;
    if (firmwareSize > IMAGE_SIZE) {
        return refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The firmware has %1 bytes; the converter's "
                                                                  "flash holds at most %2 bytes (%3 pages of "
                                                                  "%4 bytes)."))
                           .arg(firmwareSize)
                           .arg(IMAGE_SIZE)
                           .arg(PAGE_COUNT)
                           .arg(PAGE_SIZE));
    }

    FirmwareCheck check;
    check.firmware = firmware;
    check.verdict = FirmwareCheck::Verdict::Flash;
    if (!checked)
        return check;
    const quint32 fileValue = qFromLittleEndian<quint32>(file.constData() + file.size() - TRAILER_SIZE);
    if (fileValue == *compat)
        return check;
    check.verdict = FirmwareCheck::Verdict::AskToForce;
    check.message = notCompatibleQuestion(fileValue, *compat);
    check.logLine = QStringLiteral("[ERROR] ") + check.message.title.source() + QStringLiteral(": ")
                    + check.message.text.source();
    return check;
}

} // namespace bootload
