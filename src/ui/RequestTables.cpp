// The request table, the response table and how a response refers to a request.

#include "ConfigGuiApp.h"

#include "AddRequestDialogMBUS.h"
#include "AddRequestDialogRS485.h"
#include "ComboBox.h"

#include <QSignalBlocker>

namespace {

template <typename Dialog>
QString runRequestDialog(QWidget *parent)
{
    Dialog dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.getRequest() : QString();
}

// The request built with the dialog of the connected bus; none for other modes.
QString requestFromDialog(const QString &connectedTo, QWidget *parent)
{
    if (connectedTo == QLatin1String("MBUS"))
        return runRequestDialog<AddRequestDialogMBUS>(parent);
    if (connectedTo == QLatin1String("RS485"))
        return runRequestDialog<AddRequestDialogRS485>(parent);
    return QString();
}

} // namespace

void ConfigGuiApp::pbAddRequestLine_clicked() { twRequests->insertRow(twRequests->rowCount()); }

void ConfigGuiApp::pbAddRequest_clicked()
{
    const QString request = requestFromDialog(m_connectedTo, this);
    if (request.trimmed().isEmpty())
        return;
    const int row = twRequests->rowCount();
    twRequests->insertRow(row);
    twRequests->setItem(row, 0, new QTableWidgetItem(request));
}

// Responses refer to requests by row: those of the removed request go with
// it, and those of later requests move up with theirs.
void ConfigGuiApp::pbRequestsRemoveRow_clicked()
{
    const int removed = twRequests->currentRow();
    if (removed < 0)
        return;
    for (int row = 0; row < twResponses->rowCount();) {
        const std::optional<int> number = storedRequestNumber(row);
        if (number == removed) {
            twResponses->removeRow(row);
            continue;
        }
        if (number && *number > removed)
            _setReqIndexInCell(row, *number - 1);
        ++row;
    }
    twRequests->removeRow(removed);
}

void ConfigGuiApp::pbResponsesAddRow_clicked() { _addResponseRow(twResponses->rowCount()); }

void ConfigGuiApp::pbResponsesRemoveRow_clicked()
{
    const int row = twResponses->currentRow();
    if (row >= 0)
        twResponses->removeRow(row);
}

void ConfigGuiApp::_addResponseRow(int i, int reqNum)
{
    twResponses->insertRow(i);
    auto *combo = new ComboBox;
    _addReqsToComboBox(combo);
    _setReqIndexInCell(i, reqNum);
    combo->setCurrentIndex(reqNum < combo->count() ? reqNum : -1);
    // Connected only now, so that creating the row stores its number once.
    connect(combo, &ComboBox::popupAboutToBeShown, this, [this, combo] { refillRequestChoice(combo); });
    // Rows move up when rows above them go: store in the row the box stands in now.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, combo](int index) {
        const int row = responseRowOf(combo);
        if (row >= 0)
            _setReqIndexInCell(row, index);
    });
    twResponses->setCellWidget(i, 0, combo);
}

void ConfigGuiApp::_addReqsToComboBox(QComboBox *combo) const
{
    combo->clear();
    for (int row = 0; row < twRequests->rowCount(); ++row) {
        const QTableWidgetItem *request = twRequests->item(row, 0);
        combo->addItem(request ? request->text() : QString());
    }
}

void ConfigGuiApp::_setReqIndexInCell(int i, int comboBoxIndex)
{
    auto *item = new QTableWidgetItem(QString::number(comboBoxIndex));
    // The combo box over the cell is its editor; the number is not typed.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    twResponses->setItem(i, 0, item);
}

std::optional<int> ConfigGuiApp::storedRequestNumber(int responseRow) const
{
    const QTableWidgetItem *item = twResponses->item(responseRow, 0);
    bool isNumber = false;
    const int number = item ? item->text().toInt(&isNumber) : 0;
    return isNumber ? std::optional<int>(number) : std::nullopt;
}

int ConfigGuiApp::responseRowOf(const QWidget *combo) const
{
    for (int row = 0; row < twResponses->rowCount(); ++row) {
        if (twResponses->cellWidget(row, 0) == combo)
            return row;
    }
    return -1;
}

void ConfigGuiApp::refillRequestChoices() const
{
    for (int row = 0; row < twResponses->rowCount(); ++row)
        refillRequestChoice(qobject_cast<QComboBox *>(twResponses->cellWidget(row, 0)));
}

// Lists the current requests and keeps the row's own number selected, so
// that opening the list and closing it without a choice changes nothing.
void ConfigGuiApp::refillRequestChoice(QComboBox *combo) const
{
    const std::optional<int> number = storedRequestNumber(responseRowOf(combo));
    const QSignalBlocker quiet(combo);
    _addReqsToComboBox(combo);
    combo->setCurrentIndex(number && *number < combo->count() ? *number : -1);
}
