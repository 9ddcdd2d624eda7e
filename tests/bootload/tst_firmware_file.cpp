/*
 * Feeds made-up firmware files to checkFirmwareFile and compares its decision: flash, ask first,
 * refuse, or nothing loaded. A file is code followed by a four-byte compatibility value, which is
 * matched against the value known of the converter. The decision depends on three things: the
 * file's size, that known value, and whether the converter is in its bootloader. One table covers
 * the decisions and the bytes left to flash; the other tests cover the wording of the two
 * questions. No device or session is needed.
 */
#include "bootload/BootloaderCommands.h"
#include "bootload/FirmwareFile.h"

#include <QtTest>

using namespace bootload;
using Verdict = FirmwareCheck::Verdict;

namespace {

// Stands for "no value known" in the data tables. The columns are 64 bits wide and signed, so -1
// cannot collide with a real 32-bit value, and 0 remains a separate case.
constexpr qint64 NO_COMPAT = -1;

// The compatibility value as it ends a file, lowest byte first whatever the host's byte order: 9
// becomes 09 00 00 00.
QByteArray trailer(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Turns the table's -1 into an empty optional, while 0 is passed on as a value that was read. The
// rows for 0 rely on that difference.
ConverterCompat converterOf(qint64 value, bool boot)
{
    return {value == NO_COMPAT ? std::nullopt : std::optional<quint32>(static_cast<quint32>(value)), boot};
}

} // namespace

class TestFirmwareFile : public QObject {
    Q_OBJECT

private slots:
    void verdict_data()
    {
        // Column types must match exactly what the rows stream in and what QFETCH names, hence the
        // qint64(...) and int(...) casts in the rows.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("compat");
        QTest::addColumn<bool>("boot");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QByteArray>("firmware");
        QTest::addColumn<QString>("informativeText");

        // Exactly one page, the smallest code that is accepted. Its varied bytes let the
        // comparison notice a cut at the wrong place.
        QByteArray code(PAGE_SIZE, '\0');
        for (int i = 0; i < code.size(); ++i)
            code[i] = static_cast<char>(i * 7);
        const QByteArray full(IMAGE_SIZE, '\x01');
        // The size named is the code without the four trailing bytes: 249856 + 1 = 249857. The
        // bootloader row expects the same number although there the whole file would be flashed.
        const QString tooLarge = QStringLiteral("The firmware has 249857 bytes; the converter's flash holds at most "
                                                "249856 bytes (122 pages of 2048 bytes).");
        const QString tooSmall = QStringLiteral("The file has %1 bytes, too few for firmware: at least one page of "
                                                "2048 bytes besides the 4 bytes of its compatibility value.");
        const QString ask = QStringLiteral("Do you want to force-flash this firmware?");
        QTest::newRow("empty file") << QByteArray() << qint64(9) << false << int(Verdict::NotLoaded) << QByteArray()
                                    << "";
        QTest::newRow("empty file, bootloader") << QByteArray() << NO_COMPAT << true << int(Verdict::NotLoaded)
                                                << QByteArray() << "";
        // With a known value of 9 the trailer serves only for the check, and the firmware to flash
        // is the 2048 bytes before it.
        QTest::newRow("trailer equals compat: trailer cut off")
            << code + trailer(9) << qint64(9) << false << int(Verdict::Flash) << code << "";
        // The question comes with the firmware already cut, so it is at hand if the user agrees.
        QTest::newRow("trailer differs: question") << code + trailer(10) << qint64(9) << false
                                                   << int(Verdict::AskToForce) << code << ask;
        // In the bootloader with no known value there is nothing to compare with: no question is
        // asked, and the trailer stays part of the firmware.
        QTest::newRow("bootloader: the whole file") << code + trailer(10) << NO_COMPAT << true << int(Verdict::Flash)
                                                    << code + trailer(10) << "";
        QTest::newRow("bootloader, compat 0 counts as none")
            << code + trailer(10) << qint64(0) << true << int(Verdict::Flash) << code + trailer(10) << "";
        // A known value other than 0 brings the check back even in the bootloader, and with it the
        // cutting of the trailer.
        QTest::newRow("bootloader, compat known from an earlier load: checked")
            << code + trailer(9) << qint64(9) << true << int(Verdict::Flash) << code << "";
        // Outside the bootloader a missing value leads to a question instead of a flash without a
        // check; the next row expects the same for 0.
        QTest::newRow("running, compat unreadable: question, trailer cut off")
            << code + trailer(10) << NO_COMPAT << false << int(Verdict::AskToForce) << code << ask;
        QTest::newRow("running, compat read as 0: question")
            << code + trailer(10) << qint64(0) << false << int(Verdict::AskToForce) << code << ask;
        // The smallest accepted file has 2048 + 4 = 2052 bytes, so PAGE_SIZE + 3 = 2051 is one
        // short. Sizes 3, 4 and 5 lie around the length of the trailer itself.
        for (const int size : {3, 4, 5, PAGE_SIZE + 3}) {
            for (const bool boot : {false, true}) {
                // The text keeps its %1 until here, where each row puts in its own size.
                QTest::addRow("%d bytes, %s", size, boot ? "bootloader" : "known compat")
                    << (code + code).left(size) << (boot ? NO_COMPAT : qint64(9)) << boot << int(Verdict::Refused)
                    << QByteArray() << tooSmall.arg(size);
            }
        }
        QTest::newRow("one page and the trailer") << code + trailer(9) << NO_COMPAT << true << int(Verdict::Flash)
                                                  << code + trailer(9) << "";
        QTest::newRow("122 full pages") << full + trailer(9) << qint64(9) << false << int(Verdict::Flash) << full
                                        << "";
        QTest::newRow("one byte more") << full + 'x' + trailer(9) << qint64(9) << false << int(Verdict::Refused)
                                       << QByteArray() << tooLarge;
        // The limit applies to the code without its trailer, so this file of 249860 bytes passes
        // and is kept whole.
        QTest::newRow("122 full pages, bootloader") << full + trailer(9) << NO_COMPAT << true << int(Verdict::Flash)
                                                    << full + trailer(9) << "";
        QTest::newRow("one byte more, bootloader") << full + 'x' + trailer(9) << NO_COMPAT << true
                                                   << int(Verdict::Refused) << QByteArray() << tooLarge;
    }
    void verdict()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, compat);
        QFETCH(bool, boot);
        QFETCH(int, verdict);
        QFETCH(QByteArray, firmware);
        QFETCH(QString, informativeText);
        const FirmwareCheck check = checkFirmwareFile(file, converterOf(compat, boot));
        QCOMPARE(int(check.verdict), verdict);
        QCOMPARE(check.firmware, firmware);
        if (verdict == int(Verdict::NotLoaded))
            QCOMPARE(check.logLine, QString("Firmware not loaded!"));
        // A refusal carries its texts in its own member. For the other verdicts the question's
        // text is compared, which must be empty unless the user is to be asked.
        if (verdict == int(Verdict::Refused)) {
            QCOMPARE(check.refusal.text.source(), QString("Firmware not flashed!"));
            QCOMPARE(check.refusal.detail.source(), informativeText);
        } else {
            QCOMPARE(check.question.informativeText.source(), informativeText);
        }
    }

    // With no value to set against the file's 9, the question must say that the check was
    // impossible, not that the hardware differs.
    void unreadableCompatQuestion()
    {
        const FirmwareCheck check =
            checkFirmwareFile(QByteArray(PAGE_SIZE, '\x11') + trailer(9), converterOf(NO_COMPAT, false));
        const QString text = "The converter's compatibility value could not be read, so the firmware cannot be "
                             "checked against its hardware.";
        QCOMPARE(check.question.title.source(), QString("Compatibility unknown!"));
        QCOMPARE(check.question.text.source(), text);
        QCOMPARE(check.logLine, "[ERROR] Compatibility unknown!: " + text);
    }

    void notCompatibleQuestion_data()
    {
        QTest::addColumn<quint32>("fileValue");
        QTest::addColumn<quint32>("compat");
        QTest::addColumn<QString>("text");
        // Names follow the bits from the lowest up: 0x9 is bits 0 and 3, MBUS and LoRaWAN; 0x40A
        // is bits 1, 3 and 10, RS485, LoRaWAN and DALI.
        QTest::newRow("bits named in order")
            << quint32(0x9) << quint32(0x40A)
            << "Firmware not compatible with connected hardware!\n"
               "New fw config: 0x9 = MBUS, LoRaWAN\n"
               "Current fw config: 0x40a = RS485, LoRaWAN, DALI\n";
        // Without a set bit the equals sign is left out along with the names.
        QTest::newRow("no bit set") << quint32(0) << quint32(0x11)
                                    << "Firmware not compatible with connected hardware!\n"
                                       "New fw config: 0x0\n"
                                       "Current fw config: 0x11 = MBUS, NBIoT\n";
    }
    void notCompatibleQuestion()
    {
        QFETCH(quint32, fileValue);
        QFETCH(quint32, compat);
        QFETCH(QString, text);
        // The unsigned value widens to qint64 without change, so it can never turn into NO_COMPAT.
        const FirmwareCheck check = checkFirmwareFile(QByteArray(PAGE_SIZE, '\x22') + trailer(fileValue),
                                                      converterOf(compat, false));
        QCOMPARE(int(check.verdict), int(Verdict::AskToForce));
        QCOMPARE(check.question.title.source(), QString("Not compatible!"));
        QCOMPARE(check.question.text.source(), text);
        QCOMPARE(check.question.informativeText.source(), QString("Do you want to force-flash this firmware?"));
        // The log repeats title and text in one entry, with the line breaks of the text kept.
        QCOMPARE(check.logLine, "[ERROR] Not compatible!: " + text);
        QCOMPARE(forceFlashButtonText(), QString("FLASH"));
    }
};

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmware_file.moc"
