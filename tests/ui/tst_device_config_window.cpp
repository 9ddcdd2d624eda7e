/*
 * Compares the window's configuration controls with what a simulated converter holds: what a load
 * fills in, what a save sends, and what stays untouched on bad input, silence or an early close. A
 * converter gets its state as JSON blocks, connecting starts the automatic load, and waitForLoads
 * marks the point from which the controls may be read. The controls are flattened into a list of
 * strings so that a before and an after can be compared whole, while the ids of the received
 * frames tell the converter's side of the story. Tests set the timing scale to the real pace where
 * a duration matters, and lower where nothing will answer.
 */
#include "GuiTestEnvironment.h"

#include "ConverterSim.h"
#include "SampleStates.h"

#include <QComboBox>
#include <QProgressBar>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QDir>
#include <QtTest>

#include <memory>

namespace {

// The window uses this one text for request bytes and also for a response's offset and length, so
// the rows with \"x1\" and with an empty length expect it too.
const QString NOT_HEX = QStringLiteral("Please, enter only hexadecimal numbers!");

QString comboText(const QComboBox *combo) { return combo->currentText(); }

} // namespace

// The window's configuration against a simulated converter: what a load
// shows, what a save writes, and what neither may do with bad input.
class TestDeviceConfigWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::shared_ptr<sim::ConverterSim> converter;
    std::unique_ptr<ConfigGuiApp> w;

    // The bus mode is handed over in the state alone, while the radio goes into the options as
    // well, so callers pass the same nbiot to sampleState and to this. An empty state makes a
    // converter that has not been configured.
    void startConverter(const QJsonObject &state, bool nbiot = false)
    {
        sim::SimOptions options;
        options.nbiot = nbiot;
        converter = std::make_shared<sim::ConverterSim>(options);
        QString error;
        QVERIFY2(converter->loadState(state, &error), qPrintable(error));
        QVERIFY2(converter->startInMemory(&error), qPrintable(error));
    }
    // The snapshot has been shown and the interface given back.
    void waitForLoads(int count)
    {
        // The count is the total since the test began and not a number of further loads: 1 after
        // connecting, 2 after a reload or a save with its restart.
        QTRY_VERIFY_WITH_TIMEOUT(env->loads() >= count, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(w->pbLoadDevice->isEnabled(), 5000);
    }
    void connectAndLoad()
    {
        w->cbSerial->setCurrentText(env->portFor(converter));
        w->pbConnect->click();
        waitForLoads(1);
    }
    // Gives the ids of the frames received from index first on, which is normally the number of
    // frames noted before the step under test. The id is the byte at offset 6; the cast keeps ids
    // above 127 from turning negative where char is signed.
    QList<int> frameIdsFrom(int first) const
    {
        QList<int> ids;
        for (const QByteArray &frame : converter->receivedFrames().mid(first))
            ids << static_cast<quint8>(frame.at(6));
        return ids;
    }

    // Every configuration control as "name=value"; the radio's own controls
    // are those of LoRaWAN or of NB-IoT.
    QStringList shown(bool nbiot) const
    {
        // The order of the entries is part of the result, so a literal list in a test has to
        // follow it. Request rows must hold an item in column 0, as its text is read without a
        // check.
        QStringList values{"cbUseLua=" + comboText(w->cbUseLua),     "cbBaudrate=" + comboText(w->cbBaudrate),
                           "cbParity=" + comboText(w->cbParity),     "cbStopBits=" + comboText(w->cbStopBits),
                           "cbDataBits=" + comboText(w->cbDataBits), "sbTimeout=" + w->sbTimeout->text(),
                           "sbRetry=" + w->sbRetry->text()};
        for (int row = 0; row < w->twRequests->rowCount(); ++row)
            values << "request=" + w->twRequests->item(row, 0)->text();
        for (int row = 0; row < w->twResponses->rowCount(); ++row) {
            // A response cell may have no item, as in a freshly added row, and then counts as
            // empty text.
            const auto cell = [&](int column) {
                const QTableWidgetItem *item = w->twResponses->item(row, column);
                return item ? item->text() : QString();
            };
            // Column 0 carries both an item and a combo box over it. The item gives the request's
            // number and the box the request's text.
            const auto *choice = qobject_cast<QComboBox *>(w->twResponses->cellWidget(row, 0));
            // Gives, for example, \"response=0 105B015C16 19 4\": the request's number, its text,
            // then columns 1 and 2. Passing the four strings in one call keeps a percent sign in a
            // cell from being taken for a placeholder.
            values << QStringLiteral("response=%1 %2 %3 %4").arg(cell(0), choice->currentText(), cell(1), cell(2));
        }
        if (nbiot)
            return values << "sbNBIOTTiming=" + w->sbNBIOTTiming->text()
                          << "leNBIOTIPAddress=" + w->leNBIOTIPAddress->text() << "leNBIOTPort=" + w->leNBIOTPort->text()
                          << "cbNBIOTProtocol=" + comboText(w->cbNBIOTProtocol);
        return values << "sbTiming=" + w->sbTiming->text() << "cbLORAConfirmed=" + comboText(w->cbLORAConfirmed)
                      << "cbLORAADR=" + comboText(w->cbLORAADR) << "cbLORADataRate=" + comboText(w->cbLORADataRate)
                      << "cbLORAPower=" + comboText(w->cbLORAPower) << "leSetDevAddr=" + w->leSetDevAddr->text()
                      << "leDevAddr=" + w->leDevAddr->text() << "leDevEui=" + w->leDevEui->text()
                      << "leNwsKey=" + w->leNwsKey->text() << "leAppsKey=" + w->leAppsKey->text();
    }

    // The sizes are in bytes and the table holds hex text, so a size of 3 becomes six digits,
    // \"AAAAAA\". The responses are cleared first because they refer to the requests.
    void fillRequests(const QList<int> &sizes)
    {
        w->twResponses->setRowCount(0);
        w->twRequests->setRowCount(0);
        for (int size : sizes) {
            const int row = w->twRequests->rowCount();
            w->twRequests->insertRow(row);
            w->twRequests->setItem(row, 0, new QTableWidgetItem(QString(2 * size, QLatin1Char('A'))));
        }
    }

    // Values unlike both the sample's and the edited ones, so that a reload
    // has to bring back every one of them.
    void overwriteControls()
    {
        // Takes the last entry of each box, for both radios, whichever one the test uses.
        for (QComboBox *combo : {w->cbBaudrate, w->cbParity, w->cbStopBits, w->cbDataBits, w->cbLORAConfirmed,
                                 w->cbLORAADR, w->cbLORADataRate, w->cbLORAPower, w->cbNBIOTProtocol})
            combo->setCurrentIndex(combo->count() - 1);
        w->sbTimeout->setValue(10000);
        w->sbRetry->setValue(10);
        w->twRequests->setRowCount(0);
        w->twResponses->setRowCount(0);
        w->sbTiming->setValue(1439);
        w->sbNBIOTTiming->setValue(99);
        for (QLineEdit *edit : {w->leNBIOTIPAddress, w->leNBIOTPort, w->leSetDevAddr, w->leDevAddr, w->leDevEui,
                                w->leNwsKey, w->leAppsKey})
            edit->clear();
    }

private slots:
    // The short waits suit the in-memory converter. Tests that measure a duration or wait for a
    // failure set their own scale afterwards.
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>(0.1);
        w = std::make_unique<ConfigGuiApp>();
    }
    void cleanup()
    {
        // The window is destroyed while its converter and the environment that collects its
        // messages still exist.
        w.reset();
        converter.reset();
        env.reset();
    }

    // Checks each control against the sample state after the automatic load, then changes the
    // converter behind the window's back and loads again with the button.
    void connectingLoadsTheConfiguration()
    {
        startConverter(sampleState());
        connectAndLoad();
        QCOMPARE(shown(false),
                 (QStringList{"cbUseLua=No", "cbBaudrate=2400", "cbParity=Even", "cbStopBits=1", "cbDataBits=8",
                              "sbTimeout=3000", "sbRetry=3", "request=105B015C16", "request=107B017C16",
                              "response=0 105B015C16 19 4", "response=1 107B017C16 19 4", "sbTiming=15",
                              "cbLORAConfirmed=No", "cbLORAADR=Enabled", "cbLORADataRate=SF7/125KHz",
                              "cbLORAPower=14 dBm", "leSetDevAddr=26011B2C", "leDevAddr=26011B2C",
                              "leDevEui=4D4F5652414E5401", "leNwsKey=00112233445566778899AABBCCDDEEFF",
                              "leAppsKey=FFEEDDCCBBAA99887766554433221100"}));
        QVERIFY(env->messages.isEmpty());
        // The network key is shown in the window but must not reach the run log.
        QVERIFY(env->log->lines().filter("00112233445566778899AABBCCDDEEFF").isEmpty());

        // Load From Device reads again, here a converter that now holds one request.
        QJsonObject state = sampleState();
        QJsonObject blocks = state.value("blocks").toObject();
        // Block 5 holds the requests and block 6 the responses on M-Bus. They are replaced
        // together, because a response refers to its request by number and the old second one
        // would point past the single request left.
        blocks.insert("5", "05107B017C1600");
        blocks.insert("6", "000203FF0000");
        state.insert("blocks", blocks);
        QString error;
        QVERIFY2(converter->loadState(state, &error), qPrintable(error));
        w->pbLoadDevice->click();
        waitForLoads(2);
        // The pattern keeps the entries that begin with \"re\", which are the request and response
        // rows; sbRetry does not match, since the match is tied to the start. One row of each also
        // shows that the old rows were cleared.
        QCOMPARE(shown(false).filter(QRegularExpression("^re")),
                 (QStringList{"request=107B017C16", "response=0 107B017C16 2 3"}));
    }

    void savedConfigurationComesBackAfterTheRestart_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nbiot");
        QTest::newRow("M-Bus over LoRaWAN") << "MBUS" << false;
        QTest::newRow("RS485 over LoRaWAN") << "RS485" << false;
        QTest::newRow("M-Bus over NB-IoT") << "MBUS" << true;
    }
    // Edits the controls, saves, spoils the controls and waits for the load that follows the
    // converter's restart. The edited values can come back only if the converter took them and the
    // load read them.
    void savedConfigurationComesBackAfterTheRestart()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nbiot);
        startConverter(sampleState(mode, nbiot), nbiot);
        connectAndLoad();

        w->cbBaudrate->setCurrentText("9600");
        w->cbParity->setCurrentIndex(1);
        w->cbStopBits->setCurrentIndex(1);
        w->cbDataBits->setCurrentIndex(0);
        w->sbTimeout->setValue(4500);
        w->sbRetry->setValue(5);
        w->twRequests->item(0, 0)->setText("1040FE3E16");
        w->pbRequestsAddRow->click();
        // The sample has two requests, so the added row is the third, at index 2.
        w->twRequests->setItem(2, 0, new QTableWidgetItem("105B025D16"));
        w->twResponses->item(1, 1)->setText("7");
        w->pbResponsesAddRow->click();
        // Index 2 is the request typed into the new row just above, so the choice in a response
        // has to have followed the change in the requests table.
        qobject_cast<QComboBox *>(w->twResponses->cellWidget(2, 0))->setCurrentIndex(2);
        w->twResponses->setItem(2, 1, new QTableWidgetItem("2"));
        w->twResponses->setItem(2, 2, new QTableWidgetItem("8"));
        if (nbiot) {
            w->sbNBIOTTiming->setValue(30);
            w->leNBIOTIPAddress->setText("192.168.1.20");
            w->leNBIOTPort->setText("40000");
            w->cbNBIOTProtocol->setCurrentIndex(0);
        } else {
            w->sbTiming->setValue(20);
            w->cbLORAConfirmed->setCurrentIndex(1);
            w->cbLORAADR->setCurrentIndex(0);
            w->cbLORADataRate->setCurrentIndex(3);
            w->cbLORAPower->setCurrentIndex(2);
            w->leSetDevAddr->setText("26011B2D");
        }
        // Taken before the click, as the expected result. With NB-IoT the list has no leDevAddr
        // entry, and the replacement below changes nothing.
        QStringList saved = shown(nbiot);
        // The converter takes the new DEVADDR as its own.
        saved.replaceInStrings(QRegularExpression("^leDevAddr=.*"), "leDevAddr=26011B2D");

        w->pbSaveDevice->click();
        // Comes right after the click, so the save must have taken its values from the controls by
        // the time the click returned; the later comparison would fail if the write still read
        // them.
        overwriteControls();
        waitForLoads(2);
        QCOMPARE(shown(nbiot), saved);
        QVERIFY(env->messages.isEmpty());
    }

    // A save, the restart and the load the restarted converter brings are one
    // bar: it never goes back on the way, and the status ends saying what was
    // done and in how long.
    void aSaveWithItsReloadIsOneBar()
    {
        startConverter(sampleState(QStringLiteral("MBUS"), false));
        connectAndLoad();
        QList<int> values;
        // Connected after the first load, so its progress is not among the values. valueChanged
        // comes only when the value differs, so the list holds real moves of the bar.
        connect(w->Progress, &QProgressBar::valueChanged, this, [&values](int value) { values << value; });

        w->pbSaveDevice->click();
        waitForLoads(2);
        QTRY_VERIFY_WITH_TIMEOUT(w->Progress->isHidden(), 5000);

        // The first condition guards last(), which must not be called on an empty list. value(-1)
        // in the message gives 0 there.
        QVERIFY2(!values.isEmpty() && values.last() == 100, qPrintable(QString::number(values.value(values.size() - 1))));
        // Compares each value with the one before it, so a bar that started over for the restart
        // or the reload, say from 60 to 0, fails with the place where it happened.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY2(values.at(i) >= values.at(i - 1), qPrintable(QStringLiteral("%1 after %2 at %3").arg(values.at(i)).arg(values.at(i - 1)).arg(i)));
        // Write, restart and load each moved the bar on its own part.
        QVERIFY2(values.size() > 10, qPrintable(QString::number(values.size())));
        // The time is written with one decimal, as in \"3.4 s\". The whole line is tied down, so
        // additional text after it would not match.
        QVERIFY(!env->log->lines().filter(QRegularExpression(
                    "^Status: Configuration written in \\d+\\.\\d s$")).isEmpty());
        QVERIFY(w->pbConnect->isEnabled());
        // Beside the bar the result stays, also once the monitor's status is back, until disconnect.
        QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus->text(), QStringLiteral("MBUS connected"), 10000);
        QVERIFY2(w->lblOperationResult->text().startsWith("Configuration written in "),
                 qPrintable(w->lblOperationResult->text()));
        QVERIFY(!w->lblOperationResult->isHidden());
        w->pbConnect->click();
        // Awaited, as the label need not be gone the moment the click returns.
        QTRY_VERIFY(w->lblOperationResult->isHidden());
    }

    // Gives the controls values of its own before connecting. A load that finds no blocks must
    // leave them as they are and name what is missing, instead of showing defaults as if they had
    // been read.
    void anUnconfiguredConverterKeepsTheControls()
    {
        startConverter({});
        w->cbBaudrate->setCurrentText("19200");
        w->cbParity->setCurrentIndex(2);
        w->sbRetry->setValue(7);
        w->sbTiming->setValue(25);
        w->cbLORADataRate->setCurrentIndex(4);
        w->cbLORAPower->setCurrentIndex(3);
        // Picks the controls that the missing blocks would fill: cb[BPSD] is the baud rate,
        // parity, stop bits and data bits, sbT the timeout and the timing, sbR the retries. The
        // tables are left out because the load empties them, as checked at the end.
        const QRegularExpression blockControls("^(cb[BPSD]|sbT|sbR|cbLORA)");
        const QStringList before = shown(false).filter(blockControls);
        connectAndLoad();

        QCOMPARE(env->messages.size(), 1);
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_INFO);
        QCOMPARE(env->messages[0].text, QStringLiteral("Device is not yet configured."));
        QCOMPARE(env->messages[0].infoText, QStringLiteral("Missing configuration of: timing, connection and LoRa settings"));
        QVERIFY(env->log->lines().contains("Missing configuration: ['timing', 'connection', 'lora']"));
        QCOMPARE(shown(false).filter(blockControls), before);
        QCOMPARE(w->twRequests->rowCount(), 0);
        QCOMPARE(w->twResponses->rowCount(), 0);
    }

    // A load that meets the script error flag has to tell the user and write the flag back as
    // zero, so that the next load does not report the same error again.
    void aFailedScriptIsReportedAndItsFlagCleared()
    {
        QJsonObject state = sampleState();
        QJsonObject blocks = state.value("blocks").toObject();
        blocks.insert("19", "0001");
        state.insert("blocks", blocks);
        startConverter(state);
        connectAndLoad();

        QCOMPARE(env->messageTexts(), QStringList{"Lua script had an error and has been replaced with previous one."});
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
        // The ids are taken from frame 0 on, so their indexes are also those of receivedFrames.
        // The load asks for block 19 before it writes it, hence the last frame with that id. Its
        // content begins at offset 7, right after the id.
        const QByteArray written = converter->receivedFrames().at(frameIdsFrom(0).lastIndexOf(19));
        QCOMPARE(written.mid(7, 2), QByteArray(2, '\0'));
        // The frame shows that the write was sent; the converter's own state shows that it was
        // accepted.
        QCOMPARE(converter->state().value("blocks").toObject().value("19").toString(), QStringLiteral("0000"));
        QCOMPARE(w->cbUseLua->currentIndex(), 0);
    }

    void badInputIsRefusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<bool>("nbiot");
        QTest::addColumn<QString>("control");  // a request, a response offset or the server address
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("info");  // empty: not looked at
        QTest::newRow("request not hex") << false << "request" << "10 5G 01" << NOT_HEX << "";
        // 42 bytes is one more than the 41 that the requests in the last row have, and those are
        // refused for their total and not for their single length.
        QTest::newRow("request too long") << false << "request" << QString("AB").repeated(42)
                                          << "Error in requests list for MBUS" << "Maximum length of a request exceeded";
        QTest::newRow("offset not a number") << false << "offset" << "x1" << NOT_HEX << "";
        QTest::newRow("length not a number") << false << "length" << "" << NOT_HEX << "";
        QTest::newRow("IPv4 part above 255") << true << "address" << "10.0.256.1" << "Invalid NB-IoT server address"
                                             << "IP address part 256 is above 255";
        QTest::newRow("port above two bytes") << true << "port" << "70000" << "Invalid NB-IoT server port"
                                              << "The port 70000 is outside 0 to 65535";
        // 750 bytes of bodies, but 770 with the length bytes and the end byte: more than the converter's table.
        QTest::newRow("table the converter cannot hold") << false << "table" << "" << "Error in requests list for MBUS"
                                                         << "Maximum length of all requests exceeded";
    }
    // One bad value per row is put into an otherwise valid, loaded configuration. Save has to
    // refuse it with a box and a log line, without starting a write.
    void badInputIsRefusedBeforeAnythingIsSent()
    {
        QFETCH(bool, nbiot);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, info);
        startConverter(sampleState("MBUS", nbiot), nbiot);
        connectAndLoad();
        // The request is the second one, so the check has to look past a good first row. The table
        // case makes 18 requests of 41 bytes and one of 12: 738 + 12 = 750, and with 19 length
        // bytes and one end byte 770.
        if (control == QLatin1String("request"))
            w->twRequests->item(1, 0)->setText(text);
        else if (control == QLatin1String("address"))
            w->leNBIOTIPAddress->setText(text);
        else if (control == QLatin1String("port"))
            w->leNBIOTPort->setText(text);
        else if (control == QLatin1String("table"))
            fillRequests(QVector<int>(18, 41).toList() << 12);
        else
            w->twResponses->item(0, control == QLatin1String("offset") ? 1 : 2)->setText(text);
        // Taken after the bad value went in, so the last comparison shows that the refusal leaves
        // the user's text in place to be corrected.
        const QStringList before = shown(nbiot);
        const int frames = converter->receivedFrames().size();

        w->pbSaveDevice->click();
        // Compared without waiting: the input is checked within the click, before a thread is
        // created.
        QCOMPARE(env->messageTexts(), QStringList{message});
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
        if (!info.isEmpty())
            QCOMPARE(env->messages[0].infoText, info);
        // Holds for the rows without an expected text too, so a box that gives no explanation
        // fails.
        QVERIFY(!env->messages[0].infoText.isEmpty());
        QVERIFY(env->log->lines().contains("[Error] " + message + ", " + env->messages[0].infoText));
        // Leaves time for frames of a write that was started in spite of the box; only then do the
        // ids below say anything.
        QTest::qWait(300);
        // Only the monitor's pings went out.
        for (int id : frameIdsFrom(frames))
            QCOMPARE(id, CFGMGR_FRAME_CMD_PING.id);
        QVERIFY(!env->log->lines().contains("Creating SaveToDeviceThread"));
        QCOMPARE(shown(nbiot), before);
    }

    // Presses Save twice and then Load while the first write runs. Just one write may be created,
    // and the refused load has to be noted in the log.
    void aSecondClickWhileAWriteRunsStartsNothing()
    {
        startConverter(sampleState());
        connectAndLoad();
        const int frames = converter->receivedFrames().size();
        w->pbSaveDevice->click();
        w->pbSaveDevice->click();
        w->pbLoadDevice->click();
        // One save sends the reset frame four times. After the reload the number must still be
        // exactly four; a second write would have brought it to eight.
        QTRY_VERIFY_WITH_TIMEOUT(frameIdsFrom(frames).count(CFGMGR_FRAME_CMD_RESET.id) >= 4, 15000);
        waitForLoads(2);
        QCOMPARE(frameIdsFrom(frames).count(CFGMGR_FRAME_CMD_RESET.id), 4);
        QCOMPARE(env->log->lines().filter("Creating SaveToDeviceThread").size(), 1);
        QCOMPARE(env->log->lines().filter("Load not started: another operation is running").size(), 1);
    }

    // The first close is answered with no and must leave the window open and the write running.
    // The second is answered with yes and has to stop the write before it reaches the restart.
    void closingDuringAWriteAsksFirst()
    {
        startConverter(sampleState());
        connectAndLoad();
        QStringList questions;
        bool confirm = false;
        // Takes the place of the question box. confirm is captured by reference, so changing the
        // variable later changes the next answer.
        WindowServices::setQuestionHookForTests([&](const QString &text) {
            questions << text;
            return confirm;
        });
        w->show();
        // The write is held at the timing block, retrying it at the
        // converter's own pace, for as long as the close takes to decide.
        timing::setTimingScaleForTests(1.0);
        converter->setBreakdown({sim::Breakdown::Kind::FallSilent, static_cast<quint8>(CFGMGR_FRAME_TIMING.id), 0});
        const int frames = converter->receivedFrames().size();
        w->pbSaveDevice->click();
        // The close is tried only once the write has demonstrably reached the block that goes
        // unanswered, so it is caught in the middle.
        QTRY_VERIFY(frameIdsFrom(frames).contains(CFGMGR_FRAME_TIMING.id));
        QVERIFY(!w->close());
        QCOMPARE(questions, QStringList{"A write to the converter is in progress."});
        QVERIFY(w->isVisible());

        confirm = true;
        QVERIFY(w->close());
        // Destroying the window includes waiting for the writing thread. Under a second at the
        // real pace means that the thread gave up its retries and did not sit them out.
        QElapsedTimer ending;
        ending.start();
        w.reset();
        QVERIFY2(ending.elapsed() < 1000, qPrintable(QString::number(ending.elapsed())));
        // The hook refers to local variables of this test, so it is removed before they go.
        WindowServices::setQuestionHookForTests({});
        QVERIFY(!env->log->lines().filter(QRegularExpression("^Write stopped; not written: .*Lua status; the converter "
                                                             "was not restarted$")).isEmpty());
        // A converter restarted with half of its blocks written would run on a mixed
        // configuration, so a stopped write must not send the reset.
        QCOMPARE(frameIdsFrom(frames).count(CFGMGR_FRAME_CMD_RESET.id), 0);
    }

    // A converter whose stored script runs on without its NUL through all its
    // scratchpads keeps the reader busy; the window closes all the same, in a
    // small part of the time the rest of the load would take.
    void closingDuringALoadReturnsAtOnce()
    {
        constexpr int scratchpads = 128;  // all that the simulated converter keeps
        constexpr int readBeforeClosing = 4;
        timing::setTimingScaleForTests(1.0);  // the converter's own pace, against which a close is quick
        QJsonObject state = sampleState();
        QJsonObject blocks = state.value("blocks").toObject();
        blocks.insert("19", QStringLiteral("0100"));
        state.insert("blocks", blocks);
        // The first string is 16 hex digits, so 8 bytes, and the rest fills up to exactly 128
        // scratchpads without a zero byte. The reader thus finds no end before the last one.
        state.insert("lua", QStringLiteral("FEFEFEFE00000000") + QString("41").repeated(scratchpads * SCRATCHPAD_SIZE - 8));
        startConverter(state);
        w->cbSerial->setCurrentText(env->portFor(converter));
        // connectAndLoad is not used here, as it would wait for the load to finish.
        w->pbConnect->click();
        // Four read requests prove that the load is well into the script, with 124 scratchpads
        // still to come.
        QTRY_VERIFY_WITH_TIMEOUT(frameIdsFrom(0).count(CFGMGR_FRAME_CMD_READ_LUA.id) >= readBeforeClosing, 20000);
        QElapsedTimer ending;
        ending.start();
        QVERIFY(w->close());
        // What the stopped load sent last reaches the closed window, which
        // lives on until the application ends. A stop the user asked for is
        // no failure: no box keeps the application open.
        QCoreApplication::processEvents();
        // Kept inside the measured time, so that waiting for the reader in the destructor counts
        // as part of closing.
        w.reset();
        // The answer waits alone of the scratchpads left, each loaded and read in chunks.
        const int restOfLoadMs = (scratchpads - readBeforeClosing) * (1 + SCRATCHPAD_SIZE / CHUNK_SIZE)
                                 * timing::scaled(timing::ANSWER_WAIT_MS);
        // The limit is a quarter of the bare answer waits still due, so it follows the constants.
        // A close that let the load run to its end would exceed it by far.
        QVERIFY2(ending.elapsed() < restOfLoadMs / 4,
                 qPrintable(QStringLiteral("%1 ms of %2").arg(ending.elapsed()).arg(restOfLoadMs)));
        QVERIFY(env->log->lines().contains("Loading failed: Loading stopped."));
        QCOMPARE(env->messageTexts(), QStringList());
    }

    // A load that could read nothing says so and leaves the controls alone,
    // so that a later save cannot write empty tables over the converter's.
    void aFailedLoadKeepsTheControls()
    {
        startConverter(sampleState());
        connectAndLoad();
        const QStringList before = shown(false);
        // Set after a good first load, so that there are real values on display for a failed one
        // to spoil.
        converter->setFault(sim::Fault::Silent);
        // The failing load goes through its answer waits in full, so they are cut down to keep the
        // test short.
        timing::setTimingScaleForTests(0.05);
        w->pbLoadDevice->click();
        QTRY_COMPARE_WITH_TIMEOUT(env->messageTexts(), QStringList{"Loading failed: The device did not answer."}, 30000);
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
        QCOMPARE(shown(false), before);
    }

    // A save to a converter that has gone silent has to end by itself in one box, which says what
    // was and was not written and how to go back.
    void silentConverterEndsTheSave()
    {
        startConverter(sampleState());
        connectAndLoad();
        converter->setFault(sim::Fault::Silent);
        // Nothing answers any more, so nothing needs the real answer wait.
        timing::setTimingScaleForTests(0.02);
        w->pbSaveDevice->click();
        QTRY_COMPARE_WITH_TIMEOUT(env->messages.size(), 1, 30000);
        QCOMPARE(env->messages[0].kind, ConfigGuiApp::ICON_ERROR);
        QCOMPARE(env->messages[0].text, QStringLiteral("The converter stopped answering during Save To Device."));
        const QString info = env->messages[0].infoText;
        // The path is relative to the working directory, and exactly one file is expected, so the
        // directory must not hold a backup from an earlier run.
        const QStringList backups = QDir(QStringLiteral("backup")).entryList({QStringLiteral("*.cfg")}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        // The box lists the blocks in plain words and in the order of writing, starting with the
        // first, since not one was confirmed.
        QVERIFY2(info.startsWith("Nothing was written.\nNot written: bus settings, requests, responses, period, LoRa "
                                 "settings, time and date, Lua on/off.\nThe converter was not restarted.\n"),
                 qPrintable(info));
        // The file's name has to be in the text, because the advice to load the backup is of use
        // only if the user can find it.
        QVERIFY2(info.contains(backups.first()) && info.contains("Load From File on the backup"), qPrintable(info));
        // The frame catalogue's names stay in the run log.
        QVERIFY2(!info.contains("General MBUS settings"), qPrintable(info));
        // The log uses the catalogue's names for the same blocks, so the two lists differ in
        // wording on purpose and are checked apart.
        QVERIFY(!env->log->lines().filter("; not written: General MBUS settings, MBUS requests").isEmpty());
    }
};

QTEST_MAIN(TestDeviceConfigWindow)
#include "tst_device_config_window.moc"
