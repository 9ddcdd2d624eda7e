/*
 * Copies the configuration controls into plain structs and puts such structs back, keeping no
 * state of its own. For each settings block one function reads the widgets and a show function
 * writes them, while the two tables are only read here. configValues joins all the readers into
 * one snapshot, which a save prepares its data from and a load uses as the current values to merge
 * with. Since widgets are touched directly, calls belong on the GUI thread.
 */
#include "ControlValues.h"

#include "ComboHelpers.h"
#include "ui_mainWindow.h"

namespace controlvalues {

namespace {

// QTableWidget gives a null item for a cell that was never filled, so such a cell reads as empty
// text.
QString cellText(const QTableWidget &table, int row, int column)
{
    const QTableWidgetItem *item = table.item(row, column);
    return item ? item->text() : QString();
}

// Stop and data bits are written as the numbers their texts name; a text
// that names no item leaves the box without a selection.
void selectText(QComboBox *combo, const QString &text) { combo->setCurrentIndex(combo->findText(text)); }

} // namespace

ConnectionSettings connection(const Ui_MainWindow &ui)
{
    ConnectionSettings settings;
    settings.baudText = ui.cbBaudrate->currentText();
    settings.parityIndex = getCurrentIndexSafely(ui.cbParity);
    settings.stopBitsText = ui.cbStopBits->currentText();
    settings.timeoutMs = ui.sbTimeout->value();
    settings.retries = ui.sbRetry->value();
    settings.dataBitsText = ui.cbDataBits->currentText();
    return settings;
}

void showConnection(Ui_MainWindow &ui, const ConnectionSettings &settings)
{
    ui.cbBaudrate->setCurrentIndex(findTextIndexSafely(ui.cbBaudrate, settings.baudText));
    // Indexes are passed on unchecked; Qt clears the selection for one outside the list.
    ui.cbParity->setCurrentIndex(settings.parityIndex);
    selectText(ui.cbStopBits, settings.stopBitsText);
    // A spin box clamps to its own range, so a loaded value beyond it reads back changed at the
    // next save.
    ui.sbTimeout->setValue(settings.timeoutMs);
    ui.sbRetry->setValue(settings.retries);
    selectText(ui.cbDataBits, settings.dataBitsText);
}

TimingValues timing(const Ui_MainWindow &ui) { return {ui.sbTiming->value(), ui.sbNBIOTTiming->value()}; }

void showTiming(Ui_MainWindow &ui, const TimingValues &values)
{
    ui.sbTiming->setValue(values.minutes);
    ui.sbNBIOTTiming->setValue(values.nbiotMinutes);
}

LoraSettings lora(const Ui_MainWindow &ui)
{
    // Filled by position: the first three are all indexes, so swapping two would still compile and
    // mix up the settings.
    return {getCurrentIndexSafely(ui.cbLORAConfirmed), getCurrentIndexSafely(ui.cbLORAADR),
            getCurrentIndexSafely(ui.cbLORADataRate), ui.cbLORAPower->currentText()};
}

void showLora(Ui_MainWindow &ui, const LoraSettings &settings)
{
    ui.cbLORAConfirmed->setCurrentIndex(settings.confirmedIndex);
    ui.cbLORAADR->setCurrentIndex(settings.adrIndex);
    ui.cbLORADataRate->setCurrentIndex(settings.dataRateIndex);
    ui.cbLORAPower->setCurrentIndex(findTextIndexSafely(ui.cbLORAPower, settings.powerText));
}

NbiotSettings nbiot(const Ui_MainWindow &ui)
{
    return {ui.leNBIOTIPAddress->text(), ui.leNBIOTPort->text(), getCurrentIndexSafely(ui.cbNBIOTProtocol)};
}

void showNbiot(Ui_MainWindow &ui, const NbiotSettings &settings)
{
    ui.leNBIOTIPAddress->setText(settings.ipText);
    ui.leNBIOTPort->setText(settings.portText);
    ui.cbNBIOTProtocol->setCurrentIndex(settings.protocolIndex);
}

// Blank rows are kept so that list positions match table rows: three rows with an empty middle one
// give three texts, the second empty.
QStringList requestTexts(const QTableWidget &requests)
{
    QStringList texts;
    for (int row = 0; row < requests.rowCount(); ++row)
        texts << cellText(requests, row, 0);
    return texts;
}

QList<ResponseCells> responseCells(const QTableWidget &responses)
{
    QList<ResponseCells> rows;
    for (int row = 0; row < responses.rowCount(); ++row) {
        ResponseCells cells;
        // Assigned only when the cell exists; otherwise the field keeps its default from
        // ResponseCells.
        if (const QTableWidgetItem *request = responses.item(row, 0))
            cells.request = request->text();
        cells.offset = cellText(responses, row, 1);
        cells.length = cellText(responses, row, 2);
        rows << cells;
    }
    return rows;
}

ConfigValues configValues(const Ui_MainWindow &ui, const QString &connectedTo)
{
    ConfigValues values;
    values.connectedTo = connectedTo;
    values.connection = connection(ui);
    values.requests = requestTexts(*ui.twRequests);
    values.responses = responseCells(*ui.twResponses);
    values.timing = timing(ui);
    values.lora = lora(ui);
    values.nbiot = nbiot(ui);
    // A load puts the converter's address into both boxes, so taking both lets a later edit be
    // told from the loaded address.
    values.setDevAddrText = ui.leSetDevAddr->text();
    values.devAddrText = ui.leDevAddr->text();
    // Taken as it is: no selection is written as 255, not as "No".
    values.useLuaIndex = ui.cbUseLua->currentIndex();
    values.luaCode = ui.teLuaCode->toPlainText();
    values.devEuiText = ui.leDevEui->text();
    return values;
}

} // namespace controlvalues
