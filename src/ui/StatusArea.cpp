// What the user is told: progress bar, status text and the About tab's status log.

#include "ConfigGuiApp.h"

#include "base/RunLog.h"
#include "link/Session.h"

void ConfigGuiApp::_setProgress(int progress)
{
    Progress->setValue(progress);
    // While an operation runs the line must not be switched under it.
    const bool running = progress >= 0 && progress < 100;
    Progress->setVisible(running);
    pbConnect->setEnabled(!running);
}

void ConfigGuiApp::showStatus(const UiText &msg) { _setStatusLabel(msg.translated()); }

// The monitor repeats its status with every answer: log a text once until another comes between.
void ConfigGuiApp::_setStatusLabel(const QString &msg)
{
    if (msg != session().prevStatusMsg()) {
        print(QStringLiteral("Status: ") + msg);
        session().setPrevStatusMsg(msg);
    }
    lblStatus->setText(msg);
}

void ConfigGuiApp::_appendLog(const QString &text, bool hide)
{
    if (hide) {
        teAboutLog->hide();
        lAboutLog->hide();
        return;
    }
    if (text.isEmpty())
        return;
    teAboutLog->show();
    teAboutLog->ensureCursorVisible();
    lAboutLog->show();
    teAboutLog->insertPlainText(QLatin1Char('\n') + text);
}
