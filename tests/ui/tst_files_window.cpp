#include "GuiTestEnvironment.h"

#include "ConverterSim.h"
#include "SampleStates.h"
#include "SimOnLine.h"
#include "base/Clock.h"

#include <yaml-cpp/yaml.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

const QString RESET_FRAME = QStringLiteral("434F4E464947FEFE") + QString(86, QLatin1Char('F'));

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The frame texts of a frame script in document order, comments left out.
QStringList scriptFrames(const QString &path)
{
    QStringList frames;
    const YAML::Node document = YAML::LoadFile(path.toStdString());
    for (const auto &entry : document) {
        const YAML::Node value = entry.second;
        if (value.IsScalar())
            frames << QString::fromStdString(value.as<std::string>());
        for (const auto &item : value.IsSequence() ? value : YAML::Node())
            frames << QString::fromStdString(item.as<std::string>());
    }
    return frames;
}

} // namespace

// Configuration files and the frame script against a simulated converter:
// a file carries a configuration from window to window and to the
// converter, the export matches what the converter receives, and every
// write to the converter leaves a backup of what it replaced.
class TestFilesWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::shared_ptr<sim::ConverterSim> converter;
    std::unique_ptr<ConfigGuiApp> w;

    void startConverter()
    {
        converter = std::make_shared<sim::ConverterSim>(sim::SimOptions{});
        QString error;
        QVERIFY2(converter->loadState(sampleState(), &error), qPrintable(error));
        QVERIFY2(converter->startInMemory(&error), qPrintable(error));
    }
    void waitForLoads(int count)
    {
        QTRY_VERIFY_WITH_TIMEOUT(env->loads() >= count, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(w->pbLoadDevice->isEnabled(), 5000);
    }
    void connectAndLoad()
    {
        w->cbSerial->setCurrentText(env->portFor(converter));
        w->pbConnect->click();
        waitForLoads(env->loads() + 1);
    }
    void disconnect()
    {
        w->pbConnect->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w->pbLoadDevice->isEnabled(), 5000);
    }
    // The frames of one write up to the reset that ends it, pings and
    // retries left out; empty when no reset came.
    QStringList framesOfWriteFrom(int first) const
    {
        QStringList frames;
        for (const QByteArray &frame : withoutRetries(converter->receivedFrames().mid(first))) {
            const int id = static_cast<quint8>(frame.at(6));
            if (id == CFGMGR_FRAME_CMD_RESET.id)
                return frames;
            if (id != CFGMGR_FRAME_CMD_PING.id)
                frames << QString::fromLatin1(frame.toHex().toUpper());
        }
        return {};
    }
    void editControls()
    {
        w->cbBaudrate->setCurrentText("9600");
        w->cbParity->setCurrentIndex(1);
        w->cbStopBits->setCurrentIndex(1);
        w->sbTimeout->setValue(2500);
        w->twRequests->item(0, 0)->setText("105BFE5916");
        w->twResponses->setItem(1, 2, new QTableWidgetItem("8"));
        w->sbTiming->setValue(42);
        w->cbLORAPower->setCurrentText("10 dBm");
        w->cbLORADataRate->setCurrentIndex(2);
    }
    QStringList configurationShown() const
    {
        QStringList values{w->cbBaudrate->currentText(), w->cbParity->currentText(), w->cbStopBits->currentText(),
                           w->sbTimeout->text(), w->sbTiming->text(), w->cbLORAPower->currentText(),
                           w->cbLORADataRate->currentText()};
        for (int row = 0; row < w->twRequests->rowCount(); ++row)
            values << w->twRequests->item(row, 0)->text();
        for (int row = 0; row < w->twResponses->rowCount(); ++row)
            values << w->twResponses->item(row, 0)->text() + ' ' + w->twResponses->item(row, 1)->text() + ' '
                          + w->twResponses->item(row, 2)->text();
        return values;
    }

private slots:
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>(0.1);
        wallclock::fixForTests(QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)));
        w = std::make_unique<ConfigGuiApp>();
    }
    void cleanup()
    {
        w.reset();
        converter.reset();
        wallclock::setForTests({});
        env.reset();
    }

    // Save to a file, load it into a fresh window, write it to the converter
    // and export it: the export's frames are the ones the converter received.
    void aFileCarriesTheConfigurationToTheConverterAndTheScript()
    {
        startConverter();
        connectAndLoad();
        editControls();
        const QStringList edited = configurationShown();
        const QString cfg = QDir::current().filePath("site");  // the suffix is added
        WindowServices::queueFileNamesForTests({cfg});
        w->pbSaveFile->click();
        QVERIFY(QFile::exists(cfg + ".cfg"));
        disconnect();

        // A fresh window, as in a new run of the tool.
        w.reset();
        w = std::make_unique<ConfigGuiApp>();
        connectAndLoad();
        QVERIFY(configurationShown() != edited);
        WindowServices::queueFileNamesForTests({cfg + ".cfg"});
        w->pbLoadFile->click();
        QCOMPARE(configurationShown(), edited);

        const int first = converter->receivedFrames().size();
        w->pbSaveDevice->click();
        waitForLoads(env->loads() + 1);
        QCOMPARE(configurationShown(), edited);

        const QString yml = QDir::current().filePath("site.yml");
        WindowServices::queueFileNamesForTests({yml});
        w->pbSaveYaml->click();
        QStringList script = scriptFrames(yml);
        QCOMPARE(script.size(), 12);  // 5 blocks, 2 requests and 2 responses with their end frames, the reset
        for (const QString &frame : script)
            QCOMPARE(frame.size(), 102);
        // The script keeps its blocks in document order, and its reset
        // carries the dry run's checksum, which the live reset goes without.
        QCOMPARE(script.takeLast(), RESET_FRAME);
        QStringList received = framesOfWriteFrom(first);
        received.sort();
        script.sort();
        QCOMPARE(script, received);
        QVERIFY(env->messages.isEmpty());
    }

    // A save dialog proposes the converter's DEVEUI as the name, in the
    // folder of the last file of that kind; a load button offers the recent
    // files, and the one picked loads without a dialog.
    void fileDialogsRememberTheFolderAndOfferRecentFiles()
    {
        startConverter();
        connectAndLoad();
        const QString devEui = w->leDevEui->text();
        QCOMPARE(devEui.size(), 16);
        QVERIFY(QDir().mkpath("sites"));
        const QString site = QDir::current().filePath("sites/site.cfg");
        WindowServices::queueFileNamesForTests({site});
        w->pbSaveFile->click();
        QCOMPARE(WindowServices::lastDialogStartForTests(), devEui + ".cfg");
        WindowServices::queueFileNamesForTests({QString()});
        w->pbSaveFile->click();
        QCOMPARE(WindowServices::lastDialogStartForTests(), QDir::current().filePath("sites/" + devEui + ".cfg"));
        WindowServices::queueFileNamesForTests({QString()});
        w->pbLoadFile->click();
        QCOMPARE(WindowServices::lastDialogStartForTests(), QDir::current().filePath("sites"));
        // Each kind keeps its own folder.
        WindowServices::queueFileNamesForTests({QString()});
        w->pbSaveYaml->click();
        QTRY_COMPARE_WITH_TIMEOUT(WindowServices::lastDialogStartForTests(), devEui + ".yml", 5000);

        const QStringList saved = configurationShown();
        editControls();
        QVERIFY(configurationShown() != saved);
        QTimer::singleShot(0, this, [] {
            QMenu *menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().at(0)->data().toString(), QDir::current().filePath("sites/site.cfg"));
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        emit w->pbLoadFile->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(configurationShown(), saved);
        QVERIFY2(env->messages.isEmpty(), qPrintable(env->messagesShown()));
    }

    // Members are applied in the file's order up to the bad one; the
    // controls after it keep what they showed.
    void aLoadFailingHalfwayKeepsTheLaterControls()
    {
        w->sbTiming->setValue(77);
        w->cbLORAPower->setCurrentText("6 dBm");
        w->twRequests->setRowCount(0);
        const QString path = QDir::current().filePath("broken.cfg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"connection": {"use_lua": 0, "parity": 2, "baudrate": 4800, "stop_bits": 2, "data_bits": 8,
                        "timeout": 1500, "retry": 5},
                     "requests": ["105B015C16"], "responses": "none", "period": 5, "lora": {"confirmed": 1,
                     "ADR": 1, "data_rate": "SF7/125KHz", "tx_power": 2}})");
        file.close();
        WindowServices::queueFileNamesForTests({path});
        w->loadFromFile();  // the button waits for a converter

        QCOMPARE(w->cbBaudrate->currentText(), QString("4800"));
        QCOMPARE(w->sbRetry->value(), 5);
        QCOMPARE(w->twRequests->rowCount(), 1);
        QCOMPARE(w->twResponses->rowCount(), 0);  // emptied before its member was read
        QCOMPARE(w->sbTiming->value(), 77);
        QCOMPARE(w->cbLORAPower->currentText(), QString("6 dBm"));
        QCOMPARE(env->messageTexts(), QStringList{"Wrong format of configuration file:" + path});
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
        QVERIFY(env->messages[0].infoText.contains("responses"));
    }

    // The backup holds what the converter held at the load, not the edited
    // controls, and is written before the first frame. One that cannot be
    // written makes the window ask: declined, nothing is sent.
    void aWriteToTheConverterLeavesABackupOfWhatItReplaced_data()
    {
        QTest::addColumn<bool>("backupWritable");
        QTest::addColumn<bool>("writeWithoutBackup");
        QTest::newRow("backup written") << true << false;
        QTest::newRow("backup folder blocked, written all the same") << false << true;
        QTest::newRow("backup folder blocked, declined") << false << false;
    }
    void aWriteToTheConverterLeavesABackupOfWhatItReplaced()
    {
        QFETCH(bool, backupWritable);
        QFETCH(bool, writeWithoutBackup);
        if (!backupWritable) {
            QFile blocker(QDir::current().filePath("backup"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QStringList questions;
        WindowServices::setQuestionHookForTests([&](const QString &text) {
            questions << text;
            return writeWithoutBackup;
        });
        startConverter();
        connectAndLoad();
        const QString devEui = w->leDevEui->text();
        editControls();
        const int mark = env->log->mark();
        const int first = converter->receivedFrames().size();
        const int loadsBefore = env->loads();
        w->pbSaveDevice->click();
        WindowServices::setQuestionHookForTests({});
        const QStringList afterClick = env->log->linesAfter(mark);

        const QString name = QStringLiteral("backup/%1-20261215093000.cfg").arg(QString(devEui).remove(QLatin1Char(' ')));
        if (!backupWritable) {
            QCOMPARE(questions, QStringList{"The backup could not be written."});
            QVERIFY(!QFile::exists(name));
            QVERIFY(env->messages.isEmpty());
            if (!writeWithoutBackup) {
                QTest::qWait(500);
                QVERIFY(!env->log->linesAfter(mark).contains("Creating SaveToDeviceThread"));
                for (const QByteArray &frame : converter->receivedFrames().mid(first))
                    QCOMPARE(static_cast<quint8>(frame.at(6)), CFGMGR_FRAME_CMD_PING.id);
                return;
            }
            waitForLoads(loadsBefore + 1);
            QVERIFY(framesOfWriteFrom(first).size() > 5);
            return;
        }
        waitForLoads(loadsBefore + 1);
        QVERIFY(framesOfWriteFrom(first).size() > 5);
        QCOMPARE(questions, QStringList());
        QVERIFY2(!afterClick.filter(name).isEmpty(), qPrintable(afterClick.join('\n')));
        // Written before the writer was made, so before its first frame.
        const QStringList lines = env->log->linesAfter(mark);
        const int backupLine = lines.indexOf(QRegularExpression(".*" + QRegularExpression::escape(name) + "$"));
        QVERIFY(backupLine >= 0);
        QVERIFY(backupLine < lines.indexOf("Creating SaveToDeviceThread"));
        const QJsonObject backup = QJsonDocument::fromJson(readAll(name)).object();
        QCOMPARE(backup.value("requests").toArray(), (QJsonArray{"105B015C16", "107B017C16"}));
        QCOMPARE(backup.value("period").toInt(), 15);
        QCOMPARE(backup.value("connection").toObject().value("baudrate").toInt(), 2400);
    }
};

QTEST_MAIN(TestFilesWindow)
#include "tst_files_window.moc"
