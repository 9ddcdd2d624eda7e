// The main window's side of the Logger window.

#include "ConfigGuiApp.h"

#include "app/Logger.h"
#include "base/RunLog.h"

#include <QCoreApplication>
#include <QTextEdit>

void ConfigGuiApp::openLoggerWindow()
{
    if (dlgLogger->isVisible())
        return;
    // Messages still queued for the hidden view are in the file already.
    QCoreApplication::sendPostedEvents(dlgLogger.get(), QEvent::MetaCall);
    dlgLogger->show();
    pbLogWindow->setEnabled(false);

    QString contents, error;
    if (!runlog::readAll(&contents, &error)) {
        print(QStringLiteral("Could not load log file contents: ") + error);
        return;
    }
    if (contents.endsWith(QLatin1Char('\n')))
        contents.chop(1);  // the last line's end; later messages start paragraphs of their own
    dlgLogger->teLogger->clear();
    dlgLogger->teLogger->append(contents);
}

void ConfigGuiApp::appendToLogger(const QString &message)
{
    if (!dlgLogger->isVisible())
        return;
    dlgLogger->teLogger->append(message);
    dlgLogger->teLogger->ensureCursorVisible();
}
