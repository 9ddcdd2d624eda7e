// The request table, the response table and how a response refers to a request.

#include "RequestTablesArea.h"

#include "AddRequestDialogMBUS.h"
#include "AddRequestDialogRS485.h"
#include "ComboBox.h"
#include "ui_mainWindow.h"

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

RequestTablesArea::RequestTablesArea(Ui_MainWindow &ui, QWidget *dialogParent, std::function<QString()> connectedTo)
    : m_ui(ui)
    , m_dialogParent(dialogParent)
    , m_connectedTo(std::move(connectedTo))
{
    // A response's closed list shows the text of its request as it stands now.
    const QAbstractItemModel *requests = m_ui.twRequests->model();
    connect(requests, &QAbstractItemModel::dataChanged, this, &RequestTablesArea::refillRequestChoices);
    connect(requests, &QAbstractItemModel::rowsInserted, this, &RequestTablesArea::refillRequestChoices);
    connect(requests, &QAbstractItemModel::rowsRemoved, this, &RequestTablesArea::refillRequestChoices);
}

void RequestTablesArea::pbAddRequestLine_clicked() { m_ui.twRequests->insertRow(m_ui.twRequests->rowCount()); }

void RequestTablesArea::pbAddRequest_clicked()
{
    const QString request = requestFromDialog(m_connectedTo(), m_dialogParent);
    if (request.trimmed().isEmpty())
        return;
    const int row = m_ui.twRequests->rowCount();
    m_ui.twRequests->insertRow(row);
    m_ui.twRequests->setItem(row, 0, new QTableWidgetItem(request));
}

// Responses refer to requests by row: those of the removed request go with
// it, and those of later requests move up with theirs.
void RequestTablesArea::pbRequestsRemoveRow_clicked()
{
    const int removed = m_ui.twRequests->currentRow();
    if (removed < 0)
        return;
    for (int row = 0; row < m_ui.twResponses->rowCount();) {
        const std::optional<int> number = storedRequestNumber(row);
        if (number == removed) {
            m_ui.twResponses->removeRow(row);
            continue;
        }
        if (number && *number > removed)
            setReqIndexInCell(row, *number - 1);
        ++row;
    }
    m_ui.twRequests->removeRow(removed);
}

void RequestTablesArea::pbResponsesAddRow_clicked() { addResponseRow(m_ui.twResponses->rowCount()); }

void RequestTablesArea::pbResponsesRemoveRow_clicked()
{
    const int row = m_ui.twResponses->currentRow();
    if (row >= 0)
        m_ui.twResponses->removeRow(row);
}

void RequestTablesArea::addResponseRow(int i, int reqNum)
{
    m_ui.twResponses->insertRow(i);
    auto *combo = new ComboBox;
    addReqsToComboBox(combo);
    setReqIndexInCell(i, reqNum);
    combo->setCurrentIndex(reqNum < combo->count() ? reqNum : -1);
    // Connected only now, so that creating the row stores its number once.
    connect(combo, &ComboBox::popupAboutToBeShown, this, [this, combo] { refillRequestChoice(combo); });
    // Rows move up when rows above them go: store in the row the box stands in now.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, combo](int index) {
        const int row = responseRowOf(combo);
        if (row >= 0)
            setReqIndexInCell(row, index);
    });
    m_ui.twResponses->setCellWidget(i, 0, combo);
}

void RequestTablesArea::addReqsToComboBox(QComboBox *combo) const
{
    combo->clear();
    for (int row = 0; row < m_ui.twRequests->rowCount(); ++row) {
        const QTableWidgetItem *request = m_ui.twRequests->item(row, 0);
        combo->addItem(request ? request->text() : QString());
    }
}

void RequestTablesArea::setReqIndexInCell(int i, int comboBoxIndex)
{
    auto *item = new QTableWidgetItem(QString::number(comboBoxIndex));
    // The combo box over the cell is its editor; the number is not typed.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_ui.twResponses->setItem(i, 0, item);
}

std::optional<int> RequestTablesArea::storedRequestNumber(int responseRow) const
{
    const QTableWidgetItem *item = m_ui.twResponses->item(responseRow, 0);
    bool isNumber = false;
    const int number = item ? item->text().toInt(&isNumber) : 0;
    return isNumber ? std::optional<int>(number) : std::nullopt;
}

int RequestTablesArea::responseRowOf(const QWidget *combo) const
{
    for (int row = 0; row < m_ui.twResponses->rowCount(); ++row) {
        if (m_ui.twResponses->cellWidget(row, 0) == combo)
            return row;
    }
    return -1;
}

void RequestTablesArea::refillRequestChoices() const
{
    for (int row = 0; row < m_ui.twResponses->rowCount(); ++row)
        refillRequestChoice(qobject_cast<QComboBox *>(m_ui.twResponses->cellWidget(row, 0)));
}

// Lists the current requests and keeps the row's own number selected, so
// that opening the list and closing it without a choice changes nothing.
void RequestTablesArea::refillRequestChoice(QComboBox *combo) const
{
    const std::optional<int> number = storedRequestNumber(responseRowOf(combo));
    const QSignalBlocker quiet(combo);
    addReqsToComboBox(combo);
    combo->setCurrentIndex(number && *number < combo->count() ? *number : -1);
}
