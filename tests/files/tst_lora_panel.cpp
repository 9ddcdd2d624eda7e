/*
 * Feeds typed texts and numbers to the radio panel's plain functions and checks the texts they
 * give back, with no window involved. The DEVADDR and key checks report a problem as an optional
 * text, where none means the input is accepted. The last test also writes a settings file in a
 * temporary folder and searches the captured log.
 */
#include "TestLog.h"
#include "config/ApplicationKey.h"
#include "config/LoraPanel.h"

#include <QtTest>

// The LoRa radio panel's rules: radiated-power verdict, DEVADDR check,
// "lora-query" commands, and the application-key setting.
namespace {

const LoraIdentityTexts IDS{"26011B2C", "70B3D57ED0001234", "00112233445566778899AABBCCDDEEFF",
                            "FFEEDDCCBBAA99887766554433221100"};

} // namespace

class TestLoraPanel : public QObject {
    Q_OBJECT

private slots:
    void complianceVerdict_data()
    {
        QTest::addColumn<QString>("power");
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("losses");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("problem");
        const QString notCompliant = "<div style=\"color: red;\">Settings NOT Compliant with</div>";
        const QString compliant = "<div style=\"color: lime;\">Settings Compliant with</div>";
        const QString over = "Tx power %1 dBm + gain %2 dBi - losses %3 dB<br>= %4 dBm, above the limit of 14 dBm";
        QTest::newRow("defaults: 16 dBm") << "14 dBm" << 3 << 1 << notCompliant << over.arg(14).arg(3).arg(1).arg(16);
        // 12 + 3 - 1 = 14, so the limit itself still passes.
        QTest::newRow("exactly 14 dBm") << "12 dBm" << 3 << 1 << compliant << QString();
        QTest::newRow("no gain, no losses") << "14 dBm" << 0 << 0 << compliant << QString();
        QTest::newRow("1 dBi over") << "14 dBm" << 1 << 0 << notCompliant << over.arg(14).arg(1).arg(0).arg(15);
        QTest::newRow("typed without unit") << "-3" << 30 << 0 << notCompliant << over.arg(-3).arg(30).arg(0).arg(27);
        // The exact total would be 9223372036854775777. The expected text has 2 to the power 63
        // instead, the nearest double, while the power is repeated with its digits as typed.
        QTest::newRow("huge typed power") << "9223372036854775807 dBm" << -10 << 20 << notCompliant
                                          << over.arg("9223372036854775807").arg(-10).arg(20).arg("9223372036854775808");
        QTest::newRow("no number: label kept") << "max dBm" << 3 << 1 << QString() << QString();
        QTest::newRow("empty: label kept") << "" << 3 << 1 << QString() << QString();
    }
    void complianceVerdict()
    {
        QFETCH(QString, power);
        QFETCH(int, gain);
        QFETCH(int, losses);
        QFETCH(QString, verdict);
        QFETCH(QString, problem);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        const std::optional<UiText> text = ::complianceVerdict(power, gain, losses);
        QCOMPARE(text ? text->source() : QString(), verdict);
        const std::optional<UiText> why = complianceProblem(power, gain, losses);
        QCOMPARE(why ? why->source() : QString(), problem);
    }

    void devAddrCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("blocksSave");
        QTest::newRow("empty: DEVADDR unchanged") << "" << false;
        QTest::newRow("four digits") << "1234" << true;
        // Eight characters, but four of them blanks, so counting characters alone would let it
        // pass.
        QTest::newRow("four digits and the mask's blanks") << "1234    " << true;
        QTest::newRow("eight digits") << "26011B2C" << false;
    }
    void devAddrCheck()
    {
        QFETCH(QString, typed);
        QFETCH(bool, blocksSave);
        const std::optional<UiText> problem = devAddrProblem(typed);
        QCOMPARE(bool(problem), blocksSave);
        if (problem)
            QCOMPARE(problem->source(), "DEVADDR has to be 8 bytes long.");
    }

    void queryCommands()
    {
        const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        const LoraQueryCopy add = loraQueryAdd(IDS, key);
        QCOMPARE(add.command, "lora-query -a 26011B2C A " + key + " 70B3D57ED0001234 " + IDS.nwsKey + " " + IDS.appsKey + " ");
        // The program, seven arguments and one empty part after the final blank, which belongs to
        // the command.
        QCOMPARE(add.command.split(' ').size(), 1 + 7 + 1);
        QCOMPARE(add.message.source(), "Copied to clipboard!");
        QCOMPARE(add.informativeText, '"' + add.command + '"');
        // The log text has 32 stars for each of the three keys, while DEVADDR and the DevEUI stay
        // readable.
        const QString stars(32, '*');
        QCOMPARE(add.logInfoText, "\"lora-query -a 26011B2C A " + stars + " 70B3D57ED0001234 " + stars + " " + stars + " \"");

        const LoraQueryCopy remove = loraQueryDelete(IDS.devAddr);
        QCOMPARE(remove.command, "lora-query -d 26011B2C");
        QCOMPARE(remove.informativeText, "\"lora-query -d 26011B2C\"");
        QCOMPARE(remove.logInfoText, remove.informativeText);
    }

    void applicationKeySetting()
    {
        TestLog log;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(applicationKey(settings), "A7C3E91B5D2F4086B1D7F3A95C0E8264");

        // No problem returned means the key was stored. The blanks around it are dropped and its
        // letters put in upper case, as the next line shows.
        QVERIFY(!storeApplicationKey(settings, QStringLiteral(" 0123456789abcdef0123456789abcdef ")));
        QCOMPARE(applicationKey(QSettings(path, QSettings::IniFormat)), "0123456789ABCDEF0123456789ABCDEF");
        // The file holds a key, so neither the group nor others may read it.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // One digit short, one too many, the right length with a letter that is no hexadecimal
        // digit, and nothing at all.
        for (const QString &refused : {QString(31, 'A'), QString(33, 'A'), QString(31, 'A') + 'G', QString()}) {
            const std::optional<UiText> problem = storeApplicationKey(settings, refused);
            QVERIFY(problem);
            QCOMPARE(problem->source(), "The application key must be 32 hexadecimal digits.");
        }
        // A refused key leaves the stored one in place.
        QCOMPARE(applicationKey(settings), "0123456789ABCDEF0123456789ABCDEF");
        QVERIFY(log.lines().contains("Application key changed"));
        // Both spellings of the key begin with these ten digits, so the search would find either
        // one: the change is logged, the key is not.
        QVERIFY(log.lines().filter("0123456789").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLoraPanel)
#include "tst_lora_panel.moc"
