#include "LoraArea.h"

#include "WindowServices.h"
#include "base/RunLog.h"
#include "base/ToolSettings.h"
#include "config/ApplicationKey.h"
#include "config/LoraPanel.h"
#include "ui_mainWindow.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDialog>

namespace {

LoraArea::KeyInputHook &keyInputHook()
{
    // Created on first use, so a test can set the hook before any LoraArea exists; an empty hook
    // means the real dialog.
    static LoraArea::KeyInputHook hook;
    return hook;
}

} // namespace

void LoraArea::setKeyInputHookForTests(KeyInputHook hook) { keyInputHook() = std::move(hook); }

// The key is changed where it is used, without a control of its own on the tab.
LoraArea::LoraArea(Ui_MainWindow &ui, WindowServices &services)
    : m_ui(ui)
    , m_services(services)
{
    for (QPushButton *button : {m_ui.pbCopyLoraQueryAdd, m_ui.pbCopyLoraQueryDelete}) {
        auto *change = new QAction(button);
        connect(change, &QAction::triggered, this, &LoraArea::changeApplicationKey);
        button->addAction(change);
        button->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // The verdict's second line, what breaks the limit, wraps within its column.
    m_ui.lblSettingsCompliant->setWordWrap(true);
    retranslate();
}

void LoraArea::retranslate()
{
    for (QPushButton *button : {m_ui.pbCopyLoraQueryAdd, m_ui.pbCopyLoraQueryDelete}) {
        // Index 0 is the action the constructor added; an action put ahead of it would receive
        // this text instead.
        button->actions().at(0)->setText(QCoreApplication::translate("MainWindow", "Change application key..."));
        button->setToolTip(QCoreApplication::translate("MainWindow", "Right-click to change the application key"));
    }
    recalculateCompliance();
}

// A power text that names no number leaves the verdict as it was.
void LoraArea::recalculateCompliance()
{
    const QString power = m_ui.cbLORAPower->currentText();
    const int gain = m_ui.sbAntennaGain->value();
    const int losses = m_ui.sbLosses->value();
    const std::optional<UiText> verdict = complianceVerdict(power, gain, losses);
    if (!verdict)
        return;
    // Under the verdict, what breaks the limit.
    const std::optional<UiText> problem = complianceProblem(power, gain, losses);
    m_ui.lblSettingsCompliant->setText(
        verdict->translated()
        + (problem ? QStringLiteral("<div style=\"color: red; font-size: small;\">") + problem->translated()
                         + QStringLiteral("</div>")
                   : QString()));
}

// The same rule keeps Save To Device disabled whenever the interface is enabled.
void LoraArea::leSetDevAddr_textEdited()
{
    const std::optional<UiText> problem = devAddrProblem(m_ui.leSetDevAddr->text());
    m_ui.lSetDevAddrStatus->setText(problem ? problem->translated() : QString());
    m_ui.pbSaveDevice->setEnabled(!problem);
}

// The clipboard and the box show the keys; the run log never does.
void LoraArea::pbCopyLoraQuery_clicked(bool add)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    // Only the add command carries the key; delete needs no more than the device address.
    const LoraQueryCopy copy =
        add ? loraQueryAdd({m_ui.leDevAddr->text(), m_ui.leDevEui->text(), m_ui.leNwsKey->text(),
                            m_ui.leAppsKey->text()},
                           applicationKey(toolSettings()))
            : loraQueryDelete(m_ui.leDevAddr->text());
    clipboard->setText(copy.command, QClipboard::Clipboard);
    m_services.displayMessage(copy.message.translated(), copy.informativeText, ICON_INFO, copy.logInfoText);
}

// A refused key keeps the stored one; neither is ever logged.
void LoraArea::changeApplicationKey()
{
    const std::optional<QString> entered = askApplicationKey();
    if (!entered)
        return;
    QSettings settings = toolSettings();
    // A refusal returns here, before the log line and the status text, so both appear only after a
    // key was accepted.
    if (const std::optional<UiText> refusal = storeApplicationKey(settings, *entered)) {
        m_services.displayMessage(refusal->translated(), QString(), ICON_ERROR);
        return;
    }
    print("Application key changed");
    m_services.setStatusLabel(UiText::tr(QT_TRANSLATE_NOOP("MainWindow", "Application key changed.")));
}

std::optional<QString> LoraArea::askApplicationKey()
{
    if (keyInputHook())
        return keyInputHook()();
    bool accepted = false;
    const QString text = QInputDialog::getText(
        m_ui.pbCopyLoraQueryAdd->window(), QCoreApplication::translate("MainWindow", "Application key"),
        QCoreApplication::translate("MainWindow", "Application key for the lora-query add command "
                                                  "(32 hexadecimal digits):"),
        QLineEdit::PasswordEchoOnEdit, QString(), &accepted);
    // Cancel gives no value, while OK on an empty field gives an empty string, which still goes on
    // to storeApplicationKey().
    return accepted ? std::optional<QString>(text) : std::nullopt;
}
