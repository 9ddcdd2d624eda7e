// Modal message boxes, each with its run-log line.

#include "ConfigGuiApp.h"

#include "base/RunLog.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

ConfigGuiApp::MessageBoxHook &messageBoxHook()
{
    static ConfigGuiApp::MessageBoxHook hook;
    return hook;
}

QString titleOf(ConfigGuiApp::MessageKind kind)
{
    // There is no default branch, so a compiler can warn when a new kind is not handled; the
    // return after the switch serves the info kind.
    switch (kind) {
    case ConfigGuiApp::ICON_ERROR:
        return QCoreApplication::translate("MainWindow", "Error");
    case ConfigGuiApp::ICON_WARNING:
        return QCoreApplication::translate("MainWindow", "Warning");
    case ConfigGuiApp::ICON_INFO:
        break;
    }
    return QCoreApplication::translate("MainWindow", "Info");
}

QMessageBox::Icon iconOf(ConfigGuiApp::MessageKind kind)
{
    switch (kind) {
    case ConfigGuiApp::ICON_ERROR:
        return QMessageBox::Critical;
    case ConfigGuiApp::ICON_WARNING:
        return QMessageBox::Warning;
    case ConfigGuiApp::ICON_INFO:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

void ConfigGuiApp::setMessageBoxHookForTests(MessageBoxHook hook) { messageBoxHook() = std::move(hook); }

void ConfigGuiApp::_displayMessage(const QString &text, const QString &infoText, MessageKind msgType,
                                   const std::optional<QString> &logInfoText)
{
    const QString title = titleOf(msgType);
    // The log takes logInfoText in place of infoText when one is given, which keeps keys shown in
    // the box out of the log. Without one, "Failed" with the detail "No file" logs as "[Error]
    // Failed, No file".
    print("[", title, "] ", text, ", ", logInfoText.value_or(infoText));
    // The hook comes after the log line, so a test gets the same log but no box that would wait
    // for a click.
    if (messageBoxHook()) {
        messageBoxHook()(msgType, text, infoText);
        return;
    }
    // No parent: the box stands on its own, also while the main window is busy.
    QMessageBox box(iconOf(msgType), title, text, QMessageBox::Ok);
    box.setInformativeText(infoText);
    box.exec();
}
