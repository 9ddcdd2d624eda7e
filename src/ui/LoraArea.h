#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Ui_MainWindow;
class WindowServices;

// The LoRa radio panel: the radiated-power verdict, the check of a DEVADDR
// being typed, and the "lora-query" commands for the clipboard with the
// application key they carry, which the user changes from the copy buttons'
// context menu.
class LoraArea : public QObject {
    Q_OBJECT
public:
    LoraArea(Ui_MainWindow &ui, WindowServices &services);

    // The texts this area sets itself, and the verdict, after a change of language.
    void retranslate();
    void recalculateCompliance();
    void leSetDevAddr_textEdited();
    void pbCopyLoraQuery_clicked(bool add);
    void changeApplicationKey();

    // Tests answer the key's input dialog: the text entered, or none for Cancel.
    using KeyInputHook = std::function<std::optional<QString>()>;
    static void setKeyInputHookForTests(KeyInputHook hook);

private:
    std::optional<QString> askApplicationKey();

    Ui_MainWindow &m_ui;
    WindowServices &m_services;
};
