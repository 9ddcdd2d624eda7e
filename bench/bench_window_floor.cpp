// The floor of bench-window's start-up figure: the main window's form alone,
// built and shown in a bare program that reports its first frame as the tool
// does (FirstFrameReport) and then ends.
#include "app/FirstFrameReport.h"
#include "ui_mainWindow.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    Ui_MainWindow form;
    form.setupUi(&window);
    FirstFrameReport report(window);
    window.show();
    return app.exec();
}
