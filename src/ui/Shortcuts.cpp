#include "Shortcuts.h"

#include "ui_mainWindow.h"

#include <QCoreApplication>
#include <QShortcut>

#include <vector>

namespace {

struct ButtonKey {
    QAbstractButton *button;
    QKeySequence key;
};

// Writing to the converter takes Shift as well: a slip of the finger never writes.
std::vector<ButtonKey> buttonKeys(Ui_MainWindow &ui)
{
    return {
        {ui.pbLoadFile, QKeySequence(QKeySequence::Open)},
        {ui.pbSaveFile, QKeySequence(QKeySequence::Save)},
        {ui.pbLoadDevice, QKeySequence(Qt::CTRL + Qt::Key_R)},
        {ui.pbSaveDevice, QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_W)},
        {ui.pbSaveYaml, QKeySequence(Qt::CTRL + Qt::Key_E)},
        {ui.pbLogWindow, QKeySequence(Qt::CTRL + Qt::Key_L)},
        {ui.pbConnect, QKeySequence(Qt::CTRL + Qt::Key_K)},
    };
}

} // namespace

void addShortcuts(QWidget &window, Ui_MainWindow &ui)
{
    // Shortcut objects of the window, not the buttons' own: a button's
    // shortcut goes with every change of its text (Connect, Disconnect).
    for (const ButtonKey &entry : buttonKeys(ui)) {
        auto *shortcut = new QShortcut(entry.key, &window);
        shortcut->setObjectName(entry.button->objectName() + QStringLiteral("Shortcut"));
        QAbstractButton *button = entry.button;
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    }
    showShortcutsInToolTips(ui);
}

void showShortcutsInToolTips(Ui_MainWindow &ui)
{
    ui.pbConnect->setToolTip(QCoreApplication::translate("MainWindow", "Connect to the port chosen, or disconnect"));
    for (const ButtonKey &entry : buttonKeys(ui)) {
        entry.button->setToolTip(QStringLiteral("%1 (%2)").arg(entry.button->toolTip(),
                                                               entry.key.toString(QKeySequence::NativeText)));
    }
}
