/*
 * Checks how M-Bus and Modbus requests are built from hexadecimal fields, first through the
 * RequestBuilder functions alone and then through the two dialogs that use such fields. The dialog
 * tests set or type field texts, which makes the dialog recompute at once, and then read back the
 * status text, the checksum, the OK button and the finished request. Further tests cover what is
 * logged, which translation context a text comes from, and the signal a combo box sends before its
 * list opens. Each test creates its own dialog, so no field contents carry over from one to the
 * next.
 */
#include "TestLog.h"
#include "ui/AddRequestDialogMBUS.h"
#include "ui/AddRequestDialogRS485.h"
#include "ui/ComboBox.h"
#include "config/RequestBuilder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

const QString NOT_HEX = QStringLiteral("Please, enter only hexadecimal numbers!");

// Answers every lookup with "<context>|<source>", so a test sees which context a text used.
class ContextTranslator : public QTranslator {
public:
    // The base class reports a translator without a loaded file as empty; this one has an answer
    // for every lookup.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromUtf8(context) + QLatin1Char('|') + QString::fromUtf8(sourceText);
    }
};

// Ties the translator to a scope: it is removed even when a failed check returns early, so the
// tests that follow see the plain source texts again.
class InstalledTranslator {
public:
    InstalledTranslator() { QCoreApplication::installTranslator(&m_translator); }
    ~InstalledTranslator() { QCoreApplication::removeTranslator(&m_translator); }

private:
    ContextTranslator m_translator;
};

// These helpers find widgets by object name, so the names in the dialogs are part of what the
// tests rely on. findChild() gives null for an unknown name, and the callers use the result
// directly.
QLineEdit *edit(QDialog &dialog, const char *name) { return dialog.findChild<QLineEdit *>(name); }
QLabel *label(QDialog &dialog, const char *name) { return dialog.findChild<QLabel *>(name); }
QComboBox *functionCodes(QDialog &dialog) { return dialog.findChild<QComboBox *>("cbFunctionCode"); }
bool okEnabled(QDialog &dialog)
{
    return dialog.findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled();
}

// Fills the Modbus dialog the way a user would: function code first, then the fields.
void fillModbus(AddRequestDialogRS485 &dialog, const QString &slave, int function, const QString &address,
                const QString &quantity)
{
    // The number is the position in the list, not the Modbus code: position 0 is function 01 and
    // position 5 is function 06. Each change below goes through the dialog's own handling, so the
    // request is complete only after the last field.
    functionCodes(dialog)->setCurrentIndex(function);
    edit(dialog, "leSlaveID")->setText(slave);
    edit(dialog, "leData1")->setText(address);
    edit(dialog, "leData2")->setText(quantity);
}

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row. QFETCH finds a value by its column name and type, so both must match the addColumn() call.
class TestRequestDialogs : public QObject {
    Q_OBJECT

private slots:
    void crc16_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("crc");
        QTest::addColumn<QString>("digits");
        // The digits are in sending order, low byte first: the value 0x4B37 is written as 374B.
        QTest::newRow("check string") << QByteArray("123456789") << 0x4B37 << "374B";
        QTest::newRow("read holding registers") << QByteArray::fromHex("1103006B0003") << 0x8776 << "7687";
        // With no bytes to work on, the CRC keeps its starting value.
        QTest::newRow("nothing") << QByteArray() << 0xFFFF << "FFFF";
    }
    void crc16()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, crc);
        QFETCH(QString, digits);
        QCOMPARE(int(RequestBuilder::crc16(bytes)), crc);
        QCOMPARE(RequestBuilder::crcDigits(RequestBuilder::crc16(bytes)), digits);
    }

    // Padding fills with zeros on the left and turns letters into capitals. An empty field becomes
    // zeros, which is how an empty slave ID ends up as 00 in the Modbus requests below. A text
    // that is too long is not cut, so the length limit has to come from the input field.
    void pad_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("padded");
        QTest::newRow("one digit") << "b" << 2 << "0B";
        QTest::newRow("full") << "5b" << 2 << "5B";
        QTest::newRow("empty") << "" << 2 << "00";
        QTest::newRow("address") << "6b" << 4 << "006B";
        QTest::newRow("longer is kept") << "12345" << 4 << "12345";
    }
    void pad()
    {
        QFETCH(QString, field);
        QFETCH(int, width);
        QFETCH(QString, padded);
        QCOMPARE(RequestBuilder::_pad(field, width), padded);
    }

    void isHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hex");
        QTest::newRow("digits and letters") << "09aF" << true;
        QTest::newRow("empty") << "" << false;
        // The prefix, the sign and the leading blank are all accepted by Qt's own conversion to a
        // number in base 16, so isHex() has to be stricter than that: every character must be a
        // hex digit, and there must be at least one.
        QTest::newRow("prefix") << "0x1" << false;
        QTest::newRow("sign") << "+1" << false;
        QTest::newRow("blank") << " 1" << false;
        QTest::newRow("letter past F") << "G1" << false;
    }
    void isHex()
    {
        QFETCH(QString, text);
        QFETCH(bool, hex);
        QCOMPARE(RequestBuilder::isHex(text), hex);
    }

    // The request is the short M-Bus frame: start byte 10, C, A, the checksum and stop byte 16.
    // The checksum is the sum of C and A with the carry dropped: FF + FF = 1FE leaves FE, and 5B +
    // 01 = 5C gives 105B015C16. A missing field is no error: the status stays empty and just OK is
    // held back.
    void mbus_data()
    {
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("checksum");
        QTest::addColumn<QString>("request"); // empty: OK stays disabled
        QTest::newRow("nothing typed") << "" << "" << "" << "" << "";
        QTest::newRow("sum wraps") << "FF" << "FF" << "" << "0xFE" << "10FFFFFE16";
        QTest::newRow("zeros") << "0" << "0" << "" << "0x00" << "1000000016";
        QTest::newRow("lower case, one digit") << "5b" << "1" << "" << "0x5C" << "105B015C16";
        QTest::newRow("A missing") << "5b" << "" << "" << "" << "";
        QTest::newRow("C not hex") << "G" << "1" << NOT_HEX << "" << "";
        QTest::newRow("A not hex") << "1" << "G" << NOT_HEX << "" << "";
    }
    void mbus()
    {
        QFETCH(QString, c);
        QFETCH(QString, a);
        QFETCH(QString, status);
        QFETCH(QString, checksum);
        QFETCH(QString, request);
        AddRequestDialogMBUS dialog;
        edit(dialog, "leCField")->setText(c);
        edit(dialog, "leAField")->setText(a);
        QCOMPARE(label(dialog, "lStatusText")->text(), status);
        QCOMPARE(edit(dialog, "leCheckSum")->text(), checksum);
        QCOMPARE(okEnabled(dialog), !request.isEmpty());
        // A request is asked for only where OK is enabled, as in the dialog's normal use.
        if (!request.isEmpty())
            QCOMPARE(dialog.getRequest(), request);
    }

    // Every row spoils one field and gives the other the text it already has. QLineEdit reports no
    // change for an equal text, so the dialog must withdraw OK and the checksum on the one change
    // alone.
    void mbusLosesOkAgain_data()
    {
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("status");
        QTest::newRow("C emptied") << "" << "FF" << "";
        QTest::newRow("A emptied") << "FF" << "" << "";
        QTest::newRow("C not hex") << "FG" << "FF" << NOT_HEX;
        QTest::newRow("A not hex") << "FF" << "X" << NOT_HEX;
    }
    void mbusLosesOkAgain()
    {
        QFETCH(QString, c);
        QFETCH(QString, a);
        QFETCH(QString, status);
        AddRequestDialogMBUS dialog;
        edit(dialog, "leCField")->setText("FF");
        edit(dialog, "leAField")->setText("FF");
        QVERIFY(okEnabled(dialog));
        edit(dialog, "leCField")->setText(c);
        edit(dialog, "leAField")->setText(a);
        QVERIFY(!okEnabled(dialog));
        QCOMPARE(label(dialog, "lStatusText")->text(), status);
        // The checksum of the earlier pair would not fit the fields now.
        QCOMPARE(edit(dialog, "leCheckSum")->text(), QString());
    }

    void mbusTyping()
    {
        AddRequestDialogMBUS dialog;
        // The third digit is dropped by the field's limit of two characters. The field keeps the
        // small letter as typed, while the request has it as a capital.
        QTest::keyClicks(edit(dialog, "leCField"), "5b7");
        QTest::keyClicks(edit(dialog, "leAField"), "1");
        QCOMPARE(edit(dialog, "leCField")->text(), QStringLiteral("5b"));
        QVERIFY(okEnabled(dialog));
        QCOMPARE(dialog.getRequest(), QStringLiteral("105B015C16"));
    }

    void mbusLogsTheBadField()
    {
        TestLog log;
        AddRequestDialogMBUS dialog;
        // Taken after the dialog is built, so that anything logged during its construction does
        // not count. value(0) gives an empty text if nothing was logged, and the check then fails
        // normally.
        const int mark = log.mark();
        edit(dialog, "leAField")->setText("Q");
        const QStringList lines = log.linesAfter(mark);
        QVERIFY2(lines.value(0).contains("leAField"), qPrintable(lines.join('\n')));
    }

    // A request is the slave in two digits, the function in two, address and quantity in four
    // each, then the CRC with its low byte first. Slave 11, position 2, address 6B and quantity 3
    // give 11 03 006B 0003 and the CRC digits 7687. The rows sit on both sides of each limit: 7D
    // and 7E for registers, 7D0 and 7D1 for coils, F7 and F8 for slaves.
    void modbus_data()
    {
        const QString tooManyRegisters = "Num of registers can be max 0x7D (125)!";
        const QString broadcast = "Slave ID 0 is the broadcast address: no slave answers a read sent to it!";
        const QString reserved = "Slave IDs 0xF8 to 0xFF (248 to 255) are reserved!";
        QTest::addColumn<QString>("slave");
        QTest::addColumn<int>("function");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("request"); // empty: OK stays disabled and no CRC is shown
        QTest::newRow("read holding registers") << "11" << 2 << "6B" << "3" << "" << "1103006B00037687";
        QTest::newRow("lower case") << "11" << 2 << "6b" << "3" << "" << "1103006B00037687";
        QTest::newRow("write single register") << "1" << 5 << "1" << "3" << "" << "010600010003980B";
        // For a write the last field is a value, not a count, so the limit of 125 registers does
        // not apply and all four digits may be used.
        QTest::newRow("register value FFFF") << "1" << 5 << "0" << "FFFF" << "" << "01060000FFFF887A";
        // The same empty slave field is accepted or refused depending on the function: it stands
        // for 00, the broadcast address, which can take a write but gives no answer to a read.
        QTest::newRow("empty slave is a broadcast write") << "" << 5 << "6B" << "3" << "" << "0006006B0003B9C6";
        QTest::newRow("empty slave refused for a read") << "" << 2 << "6B" << "3" << broadcast << "";
        QTest::newRow("broadcast read refused") << "0" << 0 << "0" << "1" << broadcast << "";
        QTest::newRow("highest slave") << "F7" << 3 << "0" << "1" << "" << "F70400000001255C";
        QTest::newRow("reserved slave") << "F8" << 3 << "0" << "1" << reserved << "";
        QTest::newRow("reserved slave for a write") << "FF" << 5 << "0" << "1" << reserved << "";
        QTest::newRow("most coils") << "11" << 0 << "0" << "7D0" << "" << "1101000007D03D36";
        QTest::newRow("coils past limit") << "11" << 0 << "0" << "7D1" << "Num of coils can be max 0x7D0 (2000)!"
                                          << "";
        QTest::newRow("inputs past limit") << "11" << 1 << "0" << "7D1" << "Num of inputs can be max 0x7D0 (2000)!"
                                           << "";
        QTest::newRow("most registers") << "11" << 2 << "0" << "7D" << "" << "11030000007D877B";
        QTest::newRow("registers past limit") << "11" << 2 << "0" << "7E" << tooManyRegisters << "";
        // The quantity 7D0 passes for coils and fails here, so the limit has to follow the chosen
        // function.
        QTest::newRow("input registers past limit") << "11" << 3 << "0" << "7D0"
                                                    << "Num of registers can be max 0x7D (125)!" << "";
        QTest::newRow("no registers") << "11" << 2 << "0" << "0" << "Num of registers must be at least 1!" << "";
        QTest::newRow("no coils") << "11" << 0 << "0" << "0" << "Num of coils must be at least 1!" << "";
        QTest::newRow("address missing") << "11" << 2 << "" << "5" << "" << "";
        QTest::newRow("quantity missing") << "11" << 2 << "6B" << "" << "" << "";
        // Unlike the two rows after it, a bad slave ID leaves the status text empty; OK stays
        // disabled all the same.
        QTest::newRow("slave not hex") << "G1" << 2 << "6B" << "3" << "" << "";
        QTest::newRow("address not hex") << "11" << 2 << "6G" << "3" << NOT_HEX << "";
        QTest::newRow("quantity not hex") << "11" << 2 << "6B" << "x" << NOT_HEX << "";
    }
    void modbus()
    {
        QFETCH(QString, slave);
        QFETCH(int, function);
        QFETCH(QString, address);
        QFETCH(QString, quantity);
        QFETCH(QString, status);
        QFETCH(QString, request);
        AddRequestDialogRS485 dialog;
        fillModbus(dialog, slave, function, address, quantity);
        QCOMPARE(label(dialog, "lStatusText")->text(), status);
        QCOMPARE(okEnabled(dialog), !request.isEmpty());
        // The CRC field shows the digits as they are sent, not the number: 0x7687 for a CRC whose
        // value is 0x8776.
        QCOMPARE(edit(dialog, "leCRC")->text(), request.isEmpty() ? QString() : "0x" + request.right(4));
        if (!request.isEmpty())
            QCOMPARE(dialog.getRequest(), request);
    }

    // Function 05 writes Off or On and nothing else: the value is chosen, not typed.
    void modbusCoilState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("request");
        QTest::newRow("off") << 0 << "010500000000CDCA";
        QTest::newRow("on") << 1 << "01050000FF008C3A";
    }
    void modbusCoilState()
    {
        QFETCH(int, state);
        QFETCH(QString, request);
        AddRequestDialogRS485 dialog;
        // isVisible() is false for every child of a dialog that is not shown, so the checks below
        // need this.
        dialog.show();
        // The quantity 1 goes into a field that is hidden for this function. The expected requests
        // carry 0000 or FF00, so the typed value must not reach them.
        fillModbus(dialog, "1", 4, "0", "1");
        auto *states = dialog.findChild<QComboBox *>("cbCoilState");
        QVERIFY(states->isVisible());
        QVERIFY(!edit(dialog, "leData2")->isVisible());
        QCOMPARE(label(dialog, "lData2")->text(), QStringLiteral("Coil state"));
        states->setCurrentIndex(state);
        QVERIFY(okEnabled(dialog));
        QCOMPARE(dialog.getRequest(), request);
        QCOMPARE(label(dialog, "lData2Decimal")->text(), QString());

        // Back at a register write, the 1 typed earlier is used again: the request ends in 0001
        // before its CRC, and the coil state chosen above leaves no trace in it.
        functionCodes(dialog)->setCurrentIndex(5);
        QVERIFY(!states->isVisible());
        QVERIFY(edit(dialog, "leData2")->isVisible());
        QCOMPARE(dialog.getRequest(), QStringLiteral("010600000001480A"));
    }

    // A decimal typed into a hex field loses its last digit to the length
    // limit; the decimal value beside the field shows it.
    void decimalBesideHexFields()
    {
        AddRequestDialogRS485 rs485;
        // Text already in the field would count towards its length limit and keep the typed digits
        // out.
        edit(rs485, "leSlaveID")->clear();
        QTest::keyClicks(edit(rs485, "leSlaveID"), "247");
        QTest::keyClicks(edit(rs485, "leData1"), "40001");
        QTest::keyClicks(edit(rs485, "leData2"), "a");
        // 247 is cut to 24, which is 2 * 16 + 4 = 36. In the same way 40001 becomes 4000, or
        // 16384, and in the M-Bus dialog 100 becomes 10, or 16.
        QCOMPARE(label(rs485, "lSlaveIDDecimal")->text(), QStringLiteral("= 36"));
        QCOMPARE(label(rs485, "lData1Decimal")->text(), QStringLiteral("= 16384"));
        QCOMPARE(label(rs485, "lData2Decimal")->text(), QStringLiteral("= 10"));
        // A text that is not hexadecimal has no decimal value, so the label is emptied and does
        // not keep 16384.
        edit(rs485, "leData1")->setText("4G");
        QCOMPARE(label(rs485, "lData1Decimal")->text(), QString());

        AddRequestDialogMBUS mbus;
        QTest::keyClicks(edit(mbus, "leAField"), "100");
        QTest::keyClicks(edit(mbus, "leCField"), "5b");
        QCOMPARE(label(mbus, "lAFieldDecimal")->text(), QStringLiteral("= 16"));
        QCOMPARE(label(mbus, "lCFieldDecimal")->text(), QStringLiteral("= 91"));
        edit(mbus, "leCField")->clear();
        QCOMPARE(label(mbus, "lCFieldDecimal")->text(), QString());
    }

    void modbusLosesOkAgain()
    {
        AddRequestDialogRS485 dialog;
        fillModbus(dialog, "11", 2, "6B", "3");
        QVERIFY(okEnabled(dialog));
        // Refused with FF00 typed, the field must not keep the CRC of 1103006B0003.
        edit(dialog, "leData2")->setText("FF00");
        QVERIFY(!okEnabled(dialog));
        QCOMPARE(edit(dialog, "leCRC")->text(), QString());
        // A valid quantity brings the CRC back without touching the other fields; emptying the
        // address then removes it again.
        edit(dialog, "leData2")->setText("4");
        QCOMPARE(edit(dialog, "leCRC")->text(), QStringLiteral("0x3745"));
        edit(dialog, "leData1")->clear();
        QCOMPARE(edit(dialog, "leCRC")->text(), QString());
    }

    void modbusQuantityLabel()
    {
        AddRequestDialogRS485 dialog;
        QCOMPARE(functionCodes(dialog)->currentIndex(), 0);
        QCOMPARE(label(dialog, "lData2")->text(), QStringLiteral("Num of coils"));
        // Position 0 comes last because the dialog opens there: choosing it first would be no
        // change and would test nothing. At the end it shows that the first label returns.
        const QVector<QPair<int, QString>> labels{{1, "Num of inputs"}, {2, "Num of registers"},
                                                  {3, "Num of registers"}, {4, "Coil state"},
                                                  {5, "Value to write"}, {0, "Num of coils"}};
        for (const auto &[index, text] : labels) {
            functionCodes(dialog)->setCurrentIndex(index);
            QCOMPARE(label(dialog, "lData2")->text(), text);
        }
    }

    // No field is edited after the function changes, so the new request can come from the function
    // change alone. The 3 that was a number of registers is now the value to write, and the CRC is
    // that of the new bytes.
    void modbusFunctionChangeRecomputes()
    {
        AddRequestDialogRS485 dialog;
        fillModbus(dialog, "1", 2, "1", "3");
        functionCodes(dialog)->setCurrentIndex(5);
        QCOMPARE(dialog.getRequest(), QStringLiteral("010600010003980B"));
    }

    void modbusLogsTheCrc()
    {
        TestLog log;
        AddRequestDialogRS485 dialog;
        const int mark = log.mark();
        fillModbus(dialog, "11", 2, "6B", "3");
        // The line joins three parts without blanks: CRC16, the value 34678, which is 0x8776 in
        // decimal, and the digits 7687. Being the first line after the mark, it also shows that
        // the half-filled fields logged nothing.
        QCOMPARE(log.linesAfter(mark).value(0), QStringLiteral("CRC16346787687"));
    }

    void modbusLogsABadPacket()
    {
        TestLog log;
        AddRequestDialogRS485 dialog;
        fillModbus(dialog, "11", 2, "6B", "3");
        // Marked after the valid request, whose CRC line would otherwise come first.
        const int mark = log.mark();
        edit(dialog, "leSlaveID")->setText("G1");
        const QStringList lines = log.linesAfter(mark);
        QVERIFY2(lines.value(0).contains("G103006B0003"), qPrintable(lines.join('\n')));
    }

    // Labels that belong to a dialog's form are looked up under the dialog's class, while status
    // texts and the changing quantity label are looked up under MainWindow. A text moved to
    // another context would no longer find its translation, and this test would show it.
    void translationContexts()
    {
        // Installed before the dialogs, which take their texts while they are built, and removed
        // after them, since locals are destroyed in reverse order.
        InstalledTranslator translator;
        AddRequestDialogMBUS mbus;
        QCOMPARE(label(mbus, "lCField")->text(), QStringLiteral("AddRequestDialogMBUS|C field"));
        edit(mbus, "leCField")->setText("G");
        QCOMPARE(label(mbus, "lStatusText")->text(), "MainWindow|" + NOT_HEX);

        AddRequestDialogRS485 rs485;
        QCOMPARE(label(rs485, "lSlaveID")->text(), QStringLiteral("AddRequestDialogRS485|Slave ID"));
        fillModbus(rs485, "11", 0, "0", "7D1");
        QCOMPARE(label(rs485, "lData2")->text(), QStringLiteral("MainWindow|Num of coils"));
        // This message is put together from two separate lookups, so the context appears twice.
        QCOMPARE(label(rs485, "lStatusText")->text(),
                 QStringLiteral("MainWindow|Num of coils MainWindow|can be max 0x7D0 (2000)!"));
        edit(rs485, "leSlaveID")->setText("0");
        QCOMPARE(label(rs485, "lStatusText")->text(),
                 QStringLiteral("MainWindow|Slave ID 0 is the broadcast address: no slave answers a read sent to it!"));
        functionCodes(rs485)->setCurrentIndex(4);
        QCOMPARE(label(rs485, "lData2")->text(), QStringLiteral("MainWindow|Coil state"));
        QCOMPARE(rs485.findChild<QComboBox *>("cbCoilState")->itemText(1),
                 QStringLiteral("AddRequestDialogRS485|On (0xFF00)"));
    }

    void comboBoxAnnouncesPopup()
    {
        ComboBox combo;
        combo.show();
        QSignalSpy spy(&combo, &ComboBox::popupAboutToBeShown);
        // Starts as true, so the check below can pass only if the slot has run and found the list
        // closed.
        bool listOpenAtSignal = true;
        connect(&combo, &ComboBox::popupAboutToBeShown, this, [&] {
            listOpenAtSignal = combo.view()->isVisible();
            combo.clear();
            combo.addItems({"1103006B00037687", ""});
        });
        // The signal has to come before the list opens, so that a slot can refill the box in time.
        // The two rows counted below are the ones added by the slot, which shows that the opened
        // list has the fresh entries.
        combo.showPopup();
        QCOMPARE(spy.count(), 1);
        QVERIFY(!listOpenAtSignal);
        QVERIFY(combo.view()->isVisible());
        QCOMPARE(combo.view()->model()->rowCount(), 2);
        combo.hidePopup();
    }
};

// The test class is declared in a source file, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(TestRequestDialogs)
#include "tst_request_dialogs.moc"
