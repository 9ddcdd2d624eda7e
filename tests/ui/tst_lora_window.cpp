/*
 * Tests the LoRa panel without a converter: the window is enabled by hand and its fields are
 * filled directly. The power verdict is read from a label, the DEVADDR check from its status text
 * and from whether Save To Device is enabled. The lora-query tests press the copy buttons through
 * copied(), which returns the clipboard's text, and compare it with what the run log kept, since
 * the keys may appear in the command but not in the log.
 */
#include "GuiTestEnvironment.h"

#include "config/ApplicationKey.h"
#include "ui/LoraArea.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString COMPLIANT = QStringLiteral("<div style=\"color: lime;\">Settings Compliant with</div>");
// Only the start of the label when the limit is exceeded; the calculation follows it.
const QString NOT_COMPLIANT = QStringLiteral("<div style=\"color: red;\">Settings NOT Compliant with</div>");
const QString NWSKEY = QStringLiteral("2B7E151628AED2A6ABF7158809CF4F3C");
const QString APPSKEY = QStringLiteral("000102030405060708090A0B0C0D0E0F");
// In lower case on purpose, so that the change to upper case can be seen in the command.
const QString OWN_KEY = QStringLiteral("00112233445566778899aabbccddeeff");

} // namespace

// The LoRa radio panel: the radiated-power verdict, the DEVADDR check with
// Save To Device, and the lora-query commands with their application key.
class TestLoraWindow : public QObject {
    Q_OBJECT

    QTemporaryDir settingsDir;
    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<ConfigGuiApp> w;

    void fillIdentity()
    {
        w->leDevAddr->setText("26011B2C");
        w->leDevEui->setText("70B3D57ED0001234");
        w->leNwsKey->setText(NWSKEY);
        w->leAppsKey->setText(APPSKEY);
    }
    QString copied(QPushButton *button)
    {
        // Messages of earlier steps are dropped, so that the list below holds this click's message
        // alone.
        env->messages.clear();
        button->click();
        const QString command = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
        // QCOMPARE returns without a value on failure, which a function with a QString result does
        // not allow. The lambda takes that return instead.
        [&] {
            QCOMPARE(env->messageTexts(), QStringList{"Copied to clipboard!"});
            QCOMPARE(env->messages[0].infoText, '"' + command + '"');
        }();
        return command;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    }
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>();
        w = std::make_unique<ConfigGuiApp>();
        // No device is connected in these tests, so the controls have to be enabled directly.
        w->_enableGUI(true);
    }
    void cleanup()
    {
        // A test's hook may refer to its local variables, which are gone by now.
        LoraArea::setKeyInputHookForTests({});
        w.reset();
        env.reset();
        // An application key stored by one test must not become the starting key of the next.
        QSettings(QStringLiteral("Movrant"), QStringLiteral("ConfigurationTool")).clear();
    }

    void theVerdictFollowsPowerGainAndLosses_data()
    {
        QTest::addColumn<QString>("power");
        QTest::addColumn<int>("gain");
        QTest::addColumn<int>("losses");
        QTest::addColumn<bool>("compliant");
        QTest::newRow("defaults: 16 dBm") << "14 dBm" << 3 << 1 << false;
        // 12 + 3 - 1 = 14, exactly the limit, which still complies. The row above gives 14 + 3 - 1
        // = 16, and the last one 14 + 1 - 0 = 15.
        QTest::newRow("exactly 14 dBm") << "12 dBm" << 3 << 1 << true;
        QTest::newRow("no gain, no losses") << "14 dBm" << 0 << 0 << true;
        QTest::newRow("one dB over") << "14 dBm" << 1 << 0 << false;
    }
    void theVerdictFollowsPowerGainAndLosses()
    {
        QFETCH(QString, power);
        QFETCH(int, gain);
        QFETCH(int, losses);
        QFETCH(bool, compliant);
        // The defaults, from the start, with what breaks the limit.
        QCOMPARE(w->lblSettingsCompliant->text(),
                 NOT_COMPLIANT + "<div style=\"color: red; font-size: small;\">Tx power 14 dBm + gain 3 dBi - "
                                 "losses 1 dB<br>= 16 dBm, above the limit of 14 dBm</div>");
        w->cbLORAPower->setCurrentIndex(w->cbLORAPower->findText(power));
        w->sbAntennaGain->setValue(gain);
        w->sbLosses->setValue(losses);
        if (compliant)
            QCOMPARE(w->lblSettingsCompliant->text(), COMPLIANT);
        else
            QVERIFY(w->lblSettingsCompliant->text().startsWith(NOT_COMPLIANT));
    }

    // An incomplete DEVADDR keeps Save To Device disabled, also when the
    // interface is enabled again; a text the program sets is not checked.
    void anIncompleteDevAddrCannotBeSaved()
    {
        // Typed key by key, since QLineEdit signals an edit by the user for typing but not for
        // setText().
        QTest::keyClicks(w->leSetDevAddr, "1234");
        QCOMPARE(w->lSetDevAddrStatus->text(), QString("DEVADDR has to be 8 bytes long."));
        QVERIFY(!w->pbSaveDevice->isEnabled());
        w->_enableGUI(true);
        QVERIFY(!w->pbSaveDevice->isEnabled());

        // "1234" and "ABCD" make eight characters, which completes the address.
        QTest::keyClicks(w->leSetDevAddr, "ABCD");
        QCOMPARE(w->lSetDevAddrStatus->text(), QString());
        QVERIFY(w->pbSaveDevice->isEnabled());

        // Backspace leaves seven characters, so the address is incomplete again.
        QTest::keyClicks(w->leSetDevAddr, "\b");
        QVERIFY(!w->pbSaveDevice->isEnabled());
        // An empty field counts as valid: no address is to be set.
        w->leSetDevAddr->selectAll();
        QTest::keyClick(w->leSetDevAddr, Qt::Key_Delete);
        QCOMPARE(w->lSetDevAddrStatus->text(), QString());
        QVERIFY(w->pbSaveDevice->isEnabled());

        QTest::keyClicks(w->leSetDevAddr, "12");
        w->leSetDevAddr->setText("26011B2C");
        // The address is complete now, but the old message stays, because setText() does not start
        // the check.
        QCOMPARE(w->lSetDevAddrStatus->text(), QString("DEVADDR has to be 8 bytes long."));
    }

    void theQueryCommandsShowTheKeysButNeverLogThem()
    {
        fillIdentity();
        const int mark = env->log->mark();
        QCOMPARE(copied(w->pbCopyLoraQueryDelete), QString("lora-query -d 26011B2C"));
        const QString add = copied(w->pbCopyLoraQueryAdd);
        QCOMPARE(add, "lora-query -a 26011B2C A " + DEFAULT_APPLICATION_KEY + " 70B3D57ED0001234 " + NWSKEY + ' '
                          + APPSKEY + ' ');
        // Each of the three keys is replaced by 32 asterisks, as many as it has digits; DEVADDR
        // and DEVEUI stay readable.
        const QString masked = "lora-query -a 26011B2C A " + QString(32, '*') + " 70B3D57ED0001234 "
                               + QString(32, '*') + ' ' + QString(32, '*') + ' ';
        const QString logged = env->log->linesAfter(mark).join('\n');
        QVERIFY2(logged.contains("Copied to clipboard!, \"" + masked + '"'), qPrintable(logged));
        for (const QString &key : {DEFAULT_APPLICATION_KEY, NWSKEY, APPSKEY})
            QVERIFY(!logged.contains(key));
    }

    // A refused key keeps the one in use; neither reaches the run log.
    void theApplicationKeyIsChangedFromTheCopyButtons()
    {
        fillIdentity();
        const int mark = env->log->mark();
        QString entered = "12345";
        // The hook holds a reference to entered, so a later assignment changes what the next
        // trigger receives.
        LoraArea::setKeyInputHookForTests([&] { return std::optional<QString>(entered); });
        const QList<QAction *> actions = w->pbCopyLoraQueryAdd->actions();
        QCOMPARE(actions.size(), 1);
        actions[0]->trigger();
        QCOMPARE(env->messageTexts(), QStringList{"The application key must be 32 hexadecimal digits."});
        QVERIFY(copied(w->pbCopyLoraQueryAdd).contains(" A " + DEFAULT_APPLICATION_KEY + ' '));

        // The spaces are trimmed and the digits turned to upper case before the key is used.
        entered = ' ' + OWN_KEY + ' ';
        // Changed from the Delete button this time, yet the Add command uses the new key: both
        // buttons share one.
        w->pbCopyLoraQueryDelete->actions().at(0)->trigger();
        QVERIFY(copied(w->pbCopyLoraQueryAdd).contains(" A " + OWN_KEY.toUpper() + ' '));
        const QString logged = env->log->linesAfter(mark).join('\n');
        // Case is ignored, because the key was entered in lower case and used in upper case.
        QVERIFY(!logged.contains(OWN_KEY, Qt::CaseInsensitive));
        QVERIFY(!logged.contains(DEFAULT_APPLICATION_KEY));
    }
};

QTEST_MAIN(TestLoraWindow)
#include "tst_lora_window.moc"
