// Writing the controls' configuration to the converter.

#include "ConfigGuiApp.h"

#include "ControlValues.h"
#include "base/RunLog.h"
#include "config/PrepareConfig.h"
#include "config/SaveToDeviceThread.h"
#include "link/Session.h"

#include <QCoreApplication>
#include "base/Clock.h"

// The Lua script upload, which is to come first when Lua is in use, is not
// part of the tool yet: the configuration is written on its own either way.
void ConfigGuiApp::pbSaveDevice_clicked() { _saveDataToDevice(); }

void ConfigGuiApp::_saveDataToDevice()
{
    const std::optional<PreparedConfig> prepared = _prepareDataForSaving();
    if (!prepared)
        return;
    saveThread.reset();
    saveThread = std::make_unique<SaveToDeviceThread>(&mutex, *prepared);
    SaveToDeviceThread *writer = saveThread.get();
    connect(writer, &SaveToDeviceThread::enableGUI, this, [this](bool enable) { _enableGUI(enable); },
            Qt::QueuedConnection);
    connect(writer, &SaveToDeviceThread::setProgress, this, &ConfigGuiApp::_setProgress, Qt::QueuedConnection);
    connect(writer, &SaveToDeviceThread::setStatusLabel, this, &ConfigGuiApp::showStatus,
            Qt::QueuedConnection);
    connect(writer, &SaveToDeviceThread::finishedWithUnacknowledged, this, &ConfigGuiApp::reportUnacknowledged,
            Qt::QueuedConnection);
    writer->start(QThread::NormalPriority);
}

// Nothing has been sent when this gives nothing.
std::optional<PreparedConfig> ConfigGuiApp::_prepareDataForSaving()
{
    const Preparation preparation = prepareDataForSaving(controlvalues::configValues(*this, m_connectedTo),
                                                         session().isNBIoT.load(), wallclock::now());
    if (preparation.config)
        return preparation.config;
    if (preparation.refusal.text.isEmpty())
        print("Configuration not saved: a baud rate, stop bits, data bits or port text is not a whole number");
    else
        _displayMessage(preparation.refusal.text, preparation.refusal.informativeText, ICON_ERROR);
    return std::nullopt;
}

void ConfigGuiApp::reportUnacknowledged(const QStringList &blockNames)
{
    _displayMessage(QCoreApplication::translate("MainWindow", "Configuration not saved completely!"),
                    QCoreApplication::translate("MainWindow", "Not acknowledged by the device: %1")
                        .arg(blockNames.join(QStringLiteral(", "))),
                    ICON_ERROR);
}
