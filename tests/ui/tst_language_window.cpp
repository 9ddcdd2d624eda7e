/*
 * Checks which language the window shows after its start and after each change of cbLanguage, by
 * comparing visible texts and the run log's lines about locale files. A test first puts compiled
 * translations where the tool looks for them, then calls startWindow(), because the first language
 * is chosen while the window is built. Later changes go through cbLanguage, as a user would make
 * them. The other tests cover what must follow a change, such as worker messages, Qt's own buttons
 * and port descriptions, and what remains when a translation cannot be used.
 */
#include "GuiTestEnvironment.h"
#include "base/BuildInfo.h"

#include "ConverterSim.h"
#include "SampleStates.h"
#include "link/SerialPorts.h"
#include "ui/TabKey.h"

#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

// The window's language: the start from the system locale, switching with
// cbLanguage, and what a missing translation file leaves.
class TestLanguageWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<ConfigGuiApp> w;

    // The compiled files, under the working directory as in a build tree.
    static void provideTranslations(const QStringList &languages)
    {
        QDir().mkpath(QStringLiteral("i18n"));
        for (const QString &lang : languages)
            QVERIFY(QFile::copy(QStringLiteral(MOVRANT_QM_DIR "/") + lang + ".qm", "i18n/" + lang + ".qm"));
    }
    void startWindow(const QString &systemLocale)
    {
        // The locale has to be set before the constructor runs, which reads it to pick the first
        // language.
        LanguageArea::setSystemLocaleForTests(systemLocale);
        w = std::make_unique<ConfigGuiApp>();
    }
    // Counts whole lines that are equal to the text; a line that merely contains it does not
    // count.
    int logCount(const QString &line) const { return env->log->lines().count(line); }

private slots:
    void init() { env = std::make_unique<GuiTestEnvironment>(0.1); }
    void cleanup()
    {
        // The window is destroyed before the environment whose log and ports it uses.
        w.reset();
        LanguageArea::setSystemLocaleForTests(QString());
        env.reset();
    }

    void startsInTheSystemLanguage_data()
    {
        QTest::addColumn<QString>("systemLocale");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("connect");
        QTest::addColumn<int>("filesLoaded");
        // There is no German translation, so the tool falls back to en_US. English texts are built
        // in, hence no file is loaded.
        QTest::newRow("German: English, no file") << "de_DE" << "en_US" << "Connect" << 0;
        QTest::newRow("English") << "en_US" << "en_US" << "Connect" << 0;
        QTest::newRow("Czech") << "cs_CZ" << "cs_CZ" << QString::fromUtf8("Připojit") << 1;
        QTest::newRow("Croatian") << "hr_HR" << "hr_HR" << "Spoji" << 1;
    }
    void startsInTheSystemLanguage()
    {
        QFETCH(QString, systemLocale);
        QFETCH(QString, language);
        QFETCH(QString, connect);
        QFETCH(int, filesLoaded);
        provideTranslations({"cs_CZ", "hr_HR"});
        startWindow(systemLocale);

        QCOMPARE(w->cbLanguage->currentData().toString(), language);
        QCOMPARE(w->pbConnect->text(), connect);
        QCOMPARE(logCount("System locale: " + systemLocale), 1);
        QCOMPARE(logCount("Loaded locale file for: " + language), filesLoaded);
        QCOMPARE(logCount("Changing locale to: " + language), 1);
        // The filter matches both "Loaded locale file" and "Could not load locale file". With the
        // exact count above, it also proves that no load was tried and failed.
        QVERIFY(env->log->lines().filter("locale file").size() == filesLoaded);
        QVERIFY(w->windowTitle().startsWith("Movrant Configuration Tool "));
    }

    // Connected, so that the connect button, the status text and the first
    // tab show what the window set itself, not the form's texts.
    void switchesWhileConnected()
    {
        provideTranslations({"cs_CZ", "hr_HR"});
        startWindow("en_US");
        QString error;
        const std::shared_ptr<sim::ConverterSim> converter = startedSampleConverter(&error);
        QVERIFY2(converter, qPrintable(error));
        w->cbSerial->setCurrentText(env->portFor(converter));
        w->pbConnect->click();
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(w->windowTitle().startsWith("Loaded from "), 10000);
        // The load's own status gives way to the monitor's at its next ping.
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 5000);
        // Two unsaved edits: they put the asterisk in the title, and the parity gives a selected
        // item whose text is translated.
        w->cbParity->setCurrentIndex(2);
        w->sbTimeout->setValue(w->sbTimeout->value() + 100);
        QTRY_VERIFY(w->windowTitle().startsWith("*Loaded from "));

        // The application's title stays; where the settings come from follows the language.
        struct Step {
            QString language, disconnect, status, deviceInfo, parity, origin;
        };
        // The last step goes back to English, so the texts set in code must also return from a
        // translation, not only change into one.
        const QList<Step> steps = {
            {"cs_CZ", QString::fromUtf8("Odpojit"), QString::fromUtf8("MBUS připojen"),
             QString::fromUtf8("Info o zařízení"), QString::fromUtf8("Sudá"), QString::fromUtf8("*Načteno z ")},
            {"hr_HR", "Odspoji", "MBUS spojen", QString::fromUtf8("Podaci o uređaju"), "Parni",
             QString::fromUtf8("*Učitano iz ")},
            {"en_US", "Disconnect", "MBUS connected", "Device info", "Even", "*Loaded from "},
        };
        for (const Step &step : steps) {
            // Limits the log checks below to the lines of this step.
            const int mark = env->log->mark();
            w->cbLanguage->setCurrentIndex(w->cbLanguage->findData(step.language));
            QCOMPARE(w->pbConnect->text(), step.disconnect);
            QCOMPARE(w->lblStatus->text(), step.status);
            QCOMPARE(w->twMain->tabText(TABKEY::DEVICEINFO), step.deviceInfo);
            // This tab has the same name in every language of the list.
            QCOMPARE(w->twMain->tabText(TABKEY::MBUS_RS485), QStringLiteral("MBUS"));
            // The selection must survive the new item texts: the index stays 2 while its text
            // turns from Even into Sudá, then Parni.
            QCOMPARE(w->cbParity->currentIndex(), 2);
            QCOMPARE(w->cbParity->currentText(), step.parity);
            QVERIFY2(w->windowTitle().startsWith(step.origin), qPrintable(w->windowTitle()));
            QVERIFY2(w->windowTitle().endsWith(" - " + applicationName()), qPrintable(w->windowTitle()));
            const QStringList lines = env->log->linesAfter(mark);
            QCOMPARE(lines.count("Changing locale to: " + step.language), 1);
            // Going back to English removes a translation and reads no file.
            QCOMPARE(lines.filter("locale file").size(), step.language == "en_US" ? 0 : 1);
        }
        w->pbConnect->click();
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Connect"));
    }

    // A status text a worker sent follows a change of language like the
    // window's own.
    void workerStatusFollowsTheLanguage()
    {
        provideTranslations({"cs_CZ"});
        startWindow("en_US");
        QFile script(QStringLiteral("meter.lua"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Eight characters and the line end give the 9 B in the status text below.
        script.write("print(1)\n");
        script.close();
        // The queued name answers the file dialog, so it must be there before the load is started.
        WindowServices::queueFileNamesForTests({script.fileName()});
        w->pbLoadLua_clicked(true);
        QTRY_COMPARE(w->lblStatus->text(), QStringLiteral("File loaded successfully (9 B)"));
        w->cbLanguage->setCurrentIndex(w->cbLanguage->findData("cs_CZ"));
        // The size has to be kept beside the text, since the translated status shows the same 9 B.
        QCOMPARE(w->lblStatus->text(), QString::fromUtf8("Soubor byl úspěšně načten (9 B)"));
    }

    void unusableFileLeavesEnglish_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Empty contents mean that no file is written at all.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a translation") << QByteArrayLiteral("PK\x03\x04 not a compiled translation");
    }
    void unusableFileLeavesEnglish()
    {
        QFETCH(QByteArray, contents);
        provideTranslations({"cs_CZ"});
        if (!contents.isEmpty()) {
            // The file object ends with this block, which closes it, so the contents are on disk
            // before the window looks for them.
            QFile file(QStringLiteral("i18n/hr_HR.qm"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        // Starting in Czech makes the fallback visible: texts left over from the previous language
        // would show as Czech, not English.
        startWindow("cs_CZ");
        QCOMPARE(w->twMain->tabText(TABKEY::ABOUT), QStringLiteral("O aplikaci"));

        w->cbLanguage->setCurrentIndex(w->cbLanguage->findData("hr_HR"));
        QCOMPARE(logCount("Could not load locale file for: hr_HR!"), 1);
        // The box keeps the user's choice even though the texts are English.
        QCOMPARE(w->cbLanguage->currentData().toString(), QStringLiteral("hr_HR"));
        QCOMPARE(w->twMain->tabText(TABKEY::ABOUT), QStringLiteral("About"));
        QCOMPARE(w->pbConnect->text(), QStringLiteral("Connect"));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Disconnected"));
        // The failure goes to the run log only; no message box interrupts the user.
        QVERIFY(env->messages.isEmpty());
    }

    // Beside the executable in a build tree, under share/movrant when
    // installed, under the working directory as a last resort.
    void translationsFoundWhereTheToolIs_data()
    {
        QTest::addColumn<QString>("folder");  // relative to the executable's folder, or to the working directory
        QTest::addColumn<QString>("created");  // the outermost folder made for it, removed afterwards
        QTest::addColumn<bool>("besideExecutable");
        QTest::newRow("build tree") << "i18n" << "i18n" << true;
        QTest::newRow("installed") << "../share/movrant/i18n" << "../share" << true;
        QTest::newRow("working directory") << "i18n" << "i18n" << false;
    }
    void translationsFoundWhereTheToolIs()
    {
        QFETCH(QString, folder);
        QFETCH(QString, created);
        QFETCH(bool, besideExecutable);
        const QDir base = besideExecutable ? QDir(QCoreApplication::applicationDirPath()) : QDir::current();
        // With the executable in /b/bin, the installed case gives /b/share/movrant/i18n as target
        // and /b/share as the outermost folder.
        const QString target = QDir::cleanPath(base.filePath(folder));
        const QString outermost = QDir::cleanPath(base.filePath(created));
        // The outermost folder is deleted with all its contents at the end, so it must not exist
        // beforehand. The guard is created after this check and thus cannot remove a folder that
        // the test did not make.
        QVERIFY(!QFile::exists(outermost));
        QVERIFY(QDir().mkpath(target));
        const auto removePlaced = qScopeGuard([&] { QDir(outermost).removeRecursively(); });
        QVERIFY(QFile::copy(QStringLiteral(MOVRANT_QM_DIR "/cs_CZ.qm"), target + "/cs_CZ.qm"));
        startWindow("cs_CZ");
        // No other folder was given a translation, so one loaded file means that it came from the
        // folder under test.
        QCOMPARE(logCount("Loaded locale file for: cs_CZ"), 1);
        QCOMPARE(w->pbConnect->text(), QString::fromUtf8("Připojit"));
    }

    // Qt's own texts (standard buttons, file dialogs) follow the tool's
    // language, and stay English with it when the tool's file is missing.
    void qtTextsFollowTheLanguage()
    {
        const QString qtTranslations = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(qtTranslations + "/qtbase_cs.qm") || !QFile::exists(qtTranslations + "/qtbase_hr.qm"))
            QSKIP("Qt's translations (qttranslations5-l10n) are not installed");
        provideTranslations({"cs_CZ", "hr_HR"});
        startWindow("cs_CZ");
        // A new box is made on each call, because the standard buttons take their texts when they
        // are created.
        const auto buttonTexts = [] {
            QMessageBox box(QMessageBox::Question, QString(), QString(),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            return QStringList{box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
                               box.button(QMessageBox::Cancel)->text()};
        };
        QCOMPARE(buttonTexts(), (QStringList{"&Ano", "&Ne", QString::fromUtf8("Zrušit")}));
        QCOMPARE(QFileDialog::tr("Look in:"), QStringLiteral("Hledat v:"));

        struct Step {
            QString language;
            QStringList buttons;
        };
        // Each step differs from the language before it, beginning after cs_CZ, since choosing the
        // current item again would signal no change. The last step leaves cs_CZ selected for the
        // check of the missing file.
        const QList<Step> steps = {
            {"hr_HR", {"&Da", "&Ne", "Odustani"}},
            {"en_US", {"&Yes", "&No", "Cancel"}},
            {"cs_CZ", {"&Ano", "&Ne", QString::fromUtf8("Zrušit")}},
        };
        for (const Step &step : steps) {
            w->cbLanguage->setCurrentIndex(w->cbLanguage->findData(step.language));
            QCOMPARE(buttonTexts(), step.buttons);
        }
        // Qt's own Croatian file is still installed. English buttons after this show that Qt's
        // translation is used only together with the tool's.
        QVERIFY(QFile::remove("i18n/hr_HR.qm"));
        w->cbLanguage->setCurrentIndex(w->cbLanguage->findData("hr_HR"));
        QCOMPARE(buttonTexts(), (QStringList{"&Yes", "&No", "Cancel"}));
    }

    // Titles and texts are looked up when the message is made.
    void messagesInTheLanguageOfTheMoment()
    {
        provideTranslations({"cs_CZ", "hr_HR"});
        startWindow("hr_HR");
        w->cbSerial->setCurrentText(QStringLiteral("/nonexistent/port"));
        w->pbConnect->click();
        QCOMPARE(env->messageTexts(), QStringList{QString::fromUtf8("Nije moguće otvoriti port /nonexistent/port!")});
        // The log line carries the translated title in brackets before the message.
        QVERIFY(env->log->lines().filter(QString::fromUtf8("[Greška] Nije moguće otvoriti port")).size() == 1);
    }

    // The port box's descriptions follow a change of language; the list and
    // the choice stay.
    void portDescriptionsFollowTheLanguage()
    {
        provideTranslations({"cs_CZ"});
        QTemporaryDir dev;
        const QString byId = dev.filePath("serial/by-id");
        QVERIFY(QDir(dev.path()).mkpath("serial/by-id"));
        const PortFolders folders{dev.path(), {"ttyUSB*"}, byId};
        // A pointer to a local is handed over. The guard below is declared after folders and so
        // runs before folders is destroyed.
        setPortFoldersForTests(&folders);
        const auto realFolders = qScopeGuard([] { setPortFoldersForTests(nullptr); });
        const QString usb = dev.filePath("ttyUSB0");
        const QString stable = byId + "/usb-Maker_Adapter_A5-if00";
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), usb));
        // A relative link is resolved from its own folder: from serial/by-id, two levels up lead
        // to ttyUSB0 in the temporary folder.
        QVERIFY(QFile::link("../../ttyUSB0", stable));
        // Built only now, so that its first port list already comes from the temporary folders.
        startWindow("en_US");
        // The second entry is chosen, so that a list that is rebuilt and falls back to its first
        // entry would be noticed.
        w->cbSerial->setCurrentIndex(1);
        // Joins each entry's text with its tooltip, so one comparison covers the order, the names
        // and the descriptions.
        const auto described = [this] {
            QStringList items;
            for (int i = 0; i < w->cbSerial->count(); ++i)
                items << w->cbSerial->itemText(i) + " | " + w->cbSerial->itemData(i, Qt::ToolTipRole).toString();
            return items;
        };
        QCOMPARE(described(), (QStringList{usb + " | Leads to /dev/null", stable + " | Leads to " + usb}));

        w->cbLanguage->setCurrentIndex(w->cbLanguage->findData("cs_CZ"));
        QCOMPARE(described(), (QStringList{usb + QString::fromUtf8(" | Odkazuje na /dev/null"),
                                           stable + QString::fromUtf8(" | Odkazuje na ") + usb}));
        QCOMPARE(w->cbSerial->currentText(), stable);
        // The box's own tooltip shows the description of the selected entry and has to be
        // translated with it.
        QCOMPARE(w->cbSerial->toolTip(), QString::fromUtf8("Odkazuje na ") + usb);
    }
};

QTEST_MAIN(TestLanguageWindow)
#include "tst_language_window.moc"
