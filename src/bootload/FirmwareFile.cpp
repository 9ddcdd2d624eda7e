#include "FirmwareFile.h"

#include "BootloaderCommands.h"
#include "config/Compatibility.h"

#include <QtEndian>

namespace bootload {

namespace {

constexpr int TRAILER_SIZE = 4;
// Anything shorter cannot be firmware: one page at least, besides the trailer.
constexpr int MINIMUM_FILE_SIZE = PAGE_SIZE + TRAILER_SIZE;

FirmwareCheck refused(const UiText &why)
{
    FirmwareCheck check;
    check.verdict = FirmwareCheck::Verdict::Refused;
    check.refusal =
        Failure::refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Firmware not flashed")) + QStringLiteral("!"), why);
    return check;
}

QString configLine(quint32 value)
{
    const QString names = compatListText(value);
    return names.isEmpty() ? QStringLiteral(" 0x%1\n").arg(value, 0, 16)
                           : QStringLiteral(" 0x%1 = %2\n").arg(value, 0, 16).arg(names);
}

FirmwareQuestion notCompatibleQuestion(quint32 fileValue, quint32 compat)
{
    return {UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Not compatible!")),
            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Firmware not compatible with connected hardware!"))
                + QStringLiteral("\n") + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "New fw config:"))
                + configLine(fileValue) + UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Current fw config:"))
                + configLine(compat),
            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Do you want to force-flash this firmware?"))};
}

// A running converter whose value could not be read: the file cannot be checked.
FirmwareQuestion unreadableCompatQuestion()
{
    return {UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Compatibility unknown!")),
            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The converter's compatibility value could not be read, "
                                                       "so the firmware cannot be checked against its "
                                                       "hardware.")),
            UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Do you want to force-flash this firmware?"))};
}

} // namespace

QString forceFlashButtonText() { return QStringLiteral("FLASH"); }

FirmwareCheck checkFirmwareFile(const QByteArray &file, const ConverterCompat &converter)
{
    if (file.isEmpty()) {
        FirmwareCheck check;
        check.logLine = QStringLiteral("Firmware not loaded!");
        return check;
    }
    if (file.size() < MINIMUM_FILE_SIZE) {
        return refused(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "The file has %1 bytes, too few for firmware: "
                                                                  "at least one page of %2 bytes besides the 4 "
                                                                  "bytes of its compatibility value."))
                           .arg(file.size())
                           .arg(PAGE_SIZE));
    }
    const std::optional<quint32> compat =
        converter.value.value_or(0) != 0 ? converter.value : std::optional<quint32>();
    // Only a converter in its bootloader takes the whole file: it has no value to check the trailer against.
    const bool wholeFile = !compat && converter.bootloaderOnly;
    const QByteArray firmware = wholeFile ? file : file.left(file.size() - TRAILER_SIZE);
    const int firmwareSize = file.size() - TRAILER_SIZE;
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
    if (wholeFile)
        return check;
    if (!compat) {
        check.question = unreadableCompatQuestion();
    } else {
        const quint32 fileValue = qFromLittleEndian<quint32>(file.constData() + file.size() - TRAILER_SIZE);
        if (fileValue == *compat)
            return check;
        check.question = notCompatibleQuestion(fileValue, *compat);
    }
    check.verdict = FirmwareCheck::Verdict::AskToForce;
    check.logLine = QStringLiteral("[ERROR] ") + check.question.title.source() + QStringLiteral(": ")
                    + check.question.text.source();
    return check;
}

} // namespace bootload
