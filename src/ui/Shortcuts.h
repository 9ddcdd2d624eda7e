#pragma once

class QWidget;
class Ui_MainWindow;

// Keys for the tool bar's buttons and Connect (the platform's Open and Save
// where it has them), named in the buttons' tool tips. A key presses its
// button when the button is enabled, and does nothing otherwise.
void addShortcuts(QWidget &window, Ui_MainWindow &ui);
// The tool tips again after the form's retranslation has put back its own.
void showShortcutsInToolTips(Ui_MainWindow &ui);
