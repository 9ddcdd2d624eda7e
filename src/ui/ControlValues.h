#pragma once

#include "config/ConfigValues.h"

#include <QString>
#include <QStringList>

class QTableWidget;
class Ui_MainWindow;

// The main window's configuration controls as plain values, and plain values
// put back into them: what a save takes and what a load shows.
namespace controlvalues {

ConnectionSettings connection(const Ui_MainWindow &ui);
void showConnection(Ui_MainWindow &ui, const ConnectionSettings &settings);

TimingValues timing(const Ui_MainWindow &ui);
void showTiming(Ui_MainWindow &ui, const TimingValues &values);

LoraSettings lora(const Ui_MainWindow &ui);
void showLora(Ui_MainWindow &ui, const LoraSettings &settings);

NbiotSettings nbiot(const Ui_MainWindow &ui);
void showNbiot(Ui_MainWindow &ui, const NbiotSettings &settings);

// Column 0 of every row; empty for a row without a cell.
QStringList requestTexts(const QTableWidget &requests);
QList<ResponseCells> responseCells(const QTableWidget &responses);

// Everything a save takes from the window.
ConfigValues configValues(const Ui_MainWindow &ui, const QString &connectedTo);

} // namespace controlvalues
