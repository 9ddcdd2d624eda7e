/*
 * Fills the two tables through the window's buttons and checks how a response keeps pointing at
 * its request. Column 0 of a response row holds two things: an item with the request's number,
 * counted from 0, and a combo box that shows the text of that request. The helpers read both,
 * since they have to agree after requests are added, edited or removed. The last test lets a timer
 * fill in and close the modal request dialog.
 */
#include "GuiTestEnvironment.h"

#include "ui/AddRequestDialogMBUS.h"
#include "ui/AddRequestDialogRS485.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

// The request and response tables: rows, the request a response refers to,
// and the request builder dialogs.
class TestRequestTables : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<ConfigGuiApp> w;

    // The button appends a row without an item, so the text is put into the last row afterwards.
    // The table takes ownership of the item.
    void addRequests(const QStringList &texts)
    {
        for (const QString &text : texts) {
            w->pbRequestsAddRow->click();
            w->twRequests->setItem(w->twRequests->rowCount() - 1, 0, new QTableWidgetItem(text));
        }
    }
    // A number may point past the last request; such a row is allowed and shows no text.
    void addResponses(const QList<int> &requestNumbers)
    {
        for (int number : requestNumbers)
            w->_addResponseRow(w->twResponses->rowCount(), number);
    }
    QComboBox *requestChoice(int responseRow) const
    {
        return qobject_cast<QComboBox *>(w->twResponses->cellWidget(responseRow, 0));
    }
    // Reads the items beneath the combo boxes, that is the stored numbers and not what is shown.
    QStringList storedNumbers() const
    {
        QStringList numbers;
        for (int row = 0; row < w->twResponses->rowCount(); ++row)
            numbers << w->twResponses->item(row, 0)->text();
        return numbers;
    }
    QStringList shownRequests() const
    {
        QStringList texts;
        for (int row = 0; row < w->twResponses->rowCount(); ++row)
            texts << requestChoice(row)->currentText();
        return texts;
    }

private slots:
    void init()
    {
        env = std::make_unique<GuiTestEnvironment>();
        w = std::make_unique<ConfigGuiApp>();
        w->_enableGUI(true);
    }
    void cleanup()
    {
        w.reset();
        env.reset();
    }

    void addedRowsReferToTheFirstRequest()
    {
        addRequests({"105B015C16"});
        w->pbRequestsAddRow->click();
        w->pbResponsesAddRow->click();
        QCOMPARE(w->twRequests->rowCount(), 2);
        // A new request row has no item until text is entered, yet it counts as a choice with an
        // empty text below.
        QVERIFY(!w->twRequests->item(1, 0));
        QCOMPARE(storedNumbers(), QStringList{"0"});
        QComboBox *choice = requestChoice(0);
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->itemText(0), QStringLiteral("105B015C16"));
        QCOMPARE(choice->itemText(1), QString());
        QVERIFY(!w->twResponses->item(0, 1) && !w->twResponses->item(0, 2) && !w->twResponses->item(0, 3));
    }

    // Requests A to D with responses referring to 0, 1, 1 and 3.
    void removingARequest_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("shown");
        // Removing request 1 takes both responses that refer to it along, and the 3 becomes 2
        // because D3 moves up: 0, 1, 1, 3 turns into 0, 2.
        QTest::newRow("second") << 1 << QStringList{"0", "2"} << QStringList{"A0", "D3"};
        // The response to request 0 goes and the others drop by one: 1, 1, 3 turns into 0, 0, 2,
        // with the same texts shown.
        QTest::newRow("first") << 0 << QStringList{"0", "0", "2"} << QStringList{"B1", "B1", "D3"};
        // No request stands behind the last one, so the remaining numbers stay as they are.
        QTest::newRow("last") << 3 << QStringList{"0", "1", "1"} << QStringList{"A0", "B1", "B1"};
    }
    void removingARequest()
    {
        QFETCH(int, removed);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, shown);
        addRequests({"A0", "B1", "C2", "D3"});
        addResponses({0, 1, 1, 3});
        // The remove button acts on the current row, so that is set first.
        w->twRequests->setCurrentCell(removed, 0);
        w->pbRequestsRemoveRow->click();
        QCOMPARE(w->twRequests->rowCount(), 3);
        QCOMPARE(storedNumbers(), numbers);
        QCOMPARE(shownRequests(), shown);
        QCOMPARE(requestChoice(0)->count(), 3);
    }

    void removingWithoutACurrentRowChangesNothing()
    {
        addRequests({"A0", "B1"});
        addResponses({0, 1});
        // Row and column -1 leave the table without a current cell.
        w->twRequests->setCurrentCell(-1, -1);
        w->twResponses->setCurrentCell(-1, -1);
        w->pbRequestsRemoveRow->click();
        w->pbResponsesRemoveRow->click();
        QCOMPARE(w->twRequests->rowCount(), 2);
        QCOMPARE(storedNumbers(), (QStringList{"0", "1"}));
    }

    void aChoiceIsStoredInTheRowItStandsInNow()
    {
        addRequests({"A0", "B1", "C2"});
        addResponses({0, 1, 1});
        w->twResponses->setCurrentCell(0, 1);
        w->pbResponsesRemoveRow->click();
        // With the first row gone, this box stands in row 0 but was created in row 1. The numbers
        // 1, 1 must become 2, 1; a box that remembered its old row would give 1, 2.
        requestChoice(0)->setCurrentIndex(2);
        QCOMPARE(storedNumbers(), (QStringList{"2", "1"}));
    }

    void theListsFollowTheRequestsAndKeepTheirNumbers()
    {
        addRequests({"A0", "B1"});
        // There are only two requests yet, so 4 refers to none: its box has no selection, but the
        // number is kept.
        addResponses({1, 4});
        QCOMPARE(shownRequests(), (QStringList{"B1", ""}));
        QCOMPARE(requestChoice(1)->currentIndex(), -1);

        // With five requests number 4 exists, and the second response shows E4 without being
        // touched.
        addRequests({"C2", "D3", "E4"});
        w->twRequests->item(1, 0)->setText("B1 changed");
        QCOMPARE(shownRequests(), (QStringList{"B1 changed", "E4"}));
        for (int row = 0; row < 2; ++row) {
            // Opening the list and closing it without a choice must not change the stored number.
            requestChoice(row)->showPopup();
            requestChoice(row)->hidePopup();
        }
        QCOMPARE(storedNumbers(), (QStringList{"1", "4"}));
        QCOMPARE(shownRequests(), (QStringList{"B1 changed", "E4"}));
        QCOMPARE(requestChoice(0)->count(), 5);
    }

    void addRequestUsesTheDialogOfTheBus_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("fields");  // object name=text, or =index for the function code
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("requests");
        // The C field 5B and the address 01 give the checksum 5C, framed by the start byte 10 and
        // the stop byte 16.
        QTest::newRow("M-Bus") << "MBUS" << QStringList{"leCField=5b", "leAField=1"} << true << "AddRequestDialogMBUS"
                               << QStringList{"105B015C16"};
        QTest::newRow("M-Bus cancelled") << "MBUS" << QStringList{"leCField=5b", "leAField=1"} << false
                                         << "AddRequestDialogMBUS" << QStringList{};
        // Index 2 selects function code 03. The values 6B and 3 are padded to 006B and 0003, and
        // the CRC 7687 follows.
        QTest::newRow("Modbus") << "RS485"
                                << QStringList{"cbFunctionCode=2", "leSlaveID=11", "leData1=6B", "leData2=3"} << true
                                << "AddRequestDialogRS485" << QStringList{"1103006B00037687"};
        // No dialog belongs to this mode, so the name stays empty and no row is added.
        QTest::newRow("S0") << "S0" << QStringList{} << true << "" << QStringList{};
        QTest::newRow("not connected") << "" << QStringList{} << true << "" << QStringList{};
    }
    void addRequestUsesTheDialogOfTheBus()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, fields);
        QFETCH(bool, accept);
        QFETCH(QString, dialog);
        QFETCH(QStringList, requests);
        if (!mode.isEmpty())
            w->_setConnectedTo(mode);
        w->_enableGUI(true);

        QString opened;
        // Queued before the click, because the dialog holds up the click until it is closed; the
        // timer then fires inside the dialog's own event loop.
        QTimer::singleShot(0, w.get(), [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            opened = QString::fromLatin1(modal->metaObject()->className());
            for (const QString &field : fields) {
                // Split at the first equals sign: "leAField=1" gives the name leAField and the
                // value 1.
                const QString name = field.section('=', 0, 0);
                const QString value = field.section('=', 1);
                // A name that belongs to no line edit is taken for a combo box, and its value for
                // an index.
                if (auto *edit = modal->findChild<QLineEdit *>(name))
                    edit->setText(value);
                else
                    modal->findChild<QComboBox *>(name)->setCurrentIndex(value.toInt());
            }
            auto *buttons = modal->findChild<QDialogButtonBox *>();
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        w->pbRequestsAddReq->click();
        // Where no dialog opened, the timer is still pending. It has to run now, while the locals
        // it refers to exist.
        QCoreApplication::processEvents();

        QCOMPARE(opened, dialog);
        QStringList rows;
        for (int row = 0; row < w->twRequests->rowCount(); ++row)
            rows << w->twRequests->item(row, 0)->text();
        QCOMPARE(rows, requests);
    }
};

QTEST_MAIN(TestRequestTables)
#include "tst_request_tables.moc"
