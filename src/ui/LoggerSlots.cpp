// The main window's side of the Logger window.

#include "ConfigGuiApp.h"

#include "app/Logger.h"

void ConfigGuiApp::openLoggerWindow()
{
    if (dlgLogger->isVisible())
        return;
    pbLogWindow->setEnabled(false);
    dlgLogger->open(this);
}

void ConfigGuiApp::appendToLogger(const QString &message, qint64 fileOffset)
{
    dlgLogger->appendMessage(message, fileOffset);
}
