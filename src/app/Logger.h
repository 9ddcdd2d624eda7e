#pragma once

#include <QMainWindow>

class ConfigGuiApp;
class QTextEdit;

// The window that shows the run log while the tool runs. A top-level window
// of its own; closing it only hides it and gives the main window's log button back.
class Logger : public QMainWindow {
    Q_OBJECT
public:
    explicit Logger(ConfigGuiApp *form);

    QTextEdit *teLogger;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ConfigGuiApp *m_form;
};
