#include "bootload/BootloaderCommands.h"
#include "bootload/FirmwareFile.h"

#include <QtTest>

using namespace bootload;
using Verdict = FirmwareCheck::Verdict;

namespace {

constexpr qint64 NO_COMPAT = -1;

QByteArray trailer(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

std::optional<quint32> compatOf(qint64 value)
{
    return value == NO_COMPAT ? std::nullopt : std::optional<quint32>(static_cast<quint32>(value));
}

} // namespace

class TestFirmwareFile : public QObject {
    Q_OBJECT

private slots:
    void verdict_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("compat");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QByteArray>("firmware");
        QTest::addColumn<QString>("informativeText");

        const QByteArray code("\x10\x20\x30");
        const QByteArray full(IMAGE_SIZE, '\x01');
        const QString tooLarge = QStringLiteral("The firmware has 249857 bytes; the converter's flash holds at most "
                                                "249856 bytes (122 pages of 2048 bytes).");
        QTest::newRow("empty file") << QByteArray() << qint64(9) << int(Verdict::NotLoaded) << QByteArray() << "";
        QTest::newRow("empty file, no compat") << QByteArray() << NO_COMPAT << int(Verdict::NotLoaded) << QByteArray()
                                               << "";
        QTest::newRow("trailer equals compat: trailer cut off")
            << code + trailer(9) << qint64(9) << int(Verdict::Flash) << code << "";
        QTest::newRow("trailer differs: question") << code + trailer(10) << qint64(9) << int(Verdict::AskToForce)
                                                   << code << "";
        QTest::newRow("no compat: the whole file") << code + trailer(10) << NO_COMPAT << int(Verdict::Flash)
                                                   << code + trailer(10) << "";
        QTest::newRow("compat 0 counts as none") << code + trailer(10) << qint64(0) << int(Verdict::Flash)
                                                 << code + trailer(10) << "";
        QTest::newRow("fewer than 4 bytes, known compat")
            << code << qint64(9) << int(Verdict::Refused) << QByteArray()
            << "The file has 3 bytes: no firmware besides the 4 bytes of its compatibility value.";
        QTest::newRow("the trailer alone, known compat")
            << trailer(9) << qint64(9) << int(Verdict::Refused) << QByteArray()
            << "The file has 4 bytes: no firmware besides the 4 bytes of its compatibility value.";
        QTest::newRow("fewer than 4 bytes, no compat") << code << NO_COMPAT << int(Verdict::Flash) << code << "";
        QTest::newRow("122 full pages") << full + trailer(9) << qint64(9) << int(Verdict::Flash) << full << "";
        QTest::newRow("one byte more") << full + 'x' + trailer(9) << qint64(9) << int(Verdict::Refused)
                                       << QByteArray() << tooLarge;
        QTest::newRow("122 full pages, no compat") << full + trailer(9) << NO_COMPAT << int(Verdict::Flash)
                                                   << full + trailer(9) << "";
        QTest::newRow("one byte more, no compat") << full + 'x' + trailer(9) << NO_COMPAT << int(Verdict::Refused)
                                                  << QByteArray() << tooLarge;
    }
    void verdict()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, compat);
        QFETCH(int, verdict);
        QFETCH(QByteArray, firmware);
        QFETCH(QString, informativeText);
        const FirmwareCheck check = checkFirmwareFile(file, compatOf(compat));
        QCOMPARE(int(check.verdict), verdict);
        QCOMPARE(check.firmware, firmware);
        if (verdict == int(Verdict::NotLoaded))
            QCOMPARE(check.logLine, QString("Firmware not loaded!"));
        if (verdict == int(Verdict::Refused)) {
            QCOMPARE(check.message.text.source(), QString("Firmware not flashed!"));
            QCOMPARE(check.message.informativeText.source(), informativeText);
        }
    }

    void notCompatibleQuestion_data()
    {
        QTest::addColumn<quint32>("fileValue");
        QTest::addColumn<quint32>("compat");
        QTest::addColumn<QString>("text");
        QTest::newRow("bits named in order")
            << quint32(0x9) << quint32(0x40A)
            << "Firmware not compatible with connected hardware!\n"
               "New fw config: 0x9 = ['MBUS', 'LoRaWAN']\n"
               "Current fw config: 0x40a = ['RS485', 'LoRaWAN', 'DALI']\n";
        QTest::newRow("no bit set") << quint32(0) << quint32(0x11)
                                    << "Firmware not compatible with connected hardware!\n"
                                       "New fw config: 0x0 = []\n"
                                       "Current fw config: 0x11 = ['MBUS', 'NBIoT']\n";
    }
    void notCompatibleQuestion()
    {
        QFETCH(quint32, fileValue);
        QFETCH(quint32, compat);
        QFETCH(QString, text);
        const FirmwareCheck check = checkFirmwareFile(QByteArray("fw") + trailer(fileValue), compat);
        QCOMPARE(int(check.verdict), int(Verdict::AskToForce));
        QCOMPARE(check.message.title.source(), QString("Not compatible!"));
        QCOMPARE(check.message.text.source(), text);
        QCOMPARE(check.message.informativeText.source(), QString("Do you want to force-flash this firmware?"));
        QCOMPARE(check.logLine, "[ERROR] Not compatible!: " + text);
        QCOMPARE(forceFlashButtonText(), QString("FLASH"));
    }
};

QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmware_file.moc"
