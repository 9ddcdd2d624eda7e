/*
 * Runs the page where a Lua script is picked, edited, checked and sent. The script list fills the
 * combo box and m_luaScripts together, and a chosen name is turned into its path through that map.
 * A file is read on a worker thread and comes back to fillLuaCode through a queued signal. The
 * live check follows the editor's document and reports to showFindings, while sending is left to
 * m_upload with the editor's text as it stands at the call.
 */
#include "LuaArea.h"

#include "TabKey.h"
#include "WindowServices.h"
#include "base/RunLog.h"
#include "config/LuaStatusRecord.h"
#include "link/ConverterSession.h"
#include "lua/LoadFromFileThread.h"
#include "lua/LuaHighlighter.h"
#include "lua/LuaLiveCheck.h"
#include "lua/LuaScriptFile.h"
#include "lua/LuaScriptList.h"
#include "ui_mainWindow.h"

#include <QColor>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>

namespace {

// A function rather than a constant, so that each dialog gets the filter in the language installed
// at that moment.
QString luaFilter() { return QCoreApplication::translate("MainWindow", "Lua files (*.lua)"); }

} // namespace

LuaArea::LuaArea(QWidget *window, Ui_MainWindow &ui, WindowServices &services)
    : m_ui(ui)
    , m_services(services)
    , m_liveCheck(new LuaLiveCheck(ui.teLuaCode->document()))
    , m_findings(new QLabel(ui.tab))
    , m_upload(window, services)
{
    LuaHighlighter::attachFresh(m_ui.teLuaCode->document());

    // One line under the editor, present also when empty, so that a finding
    // coming and going never moves the editor.
    m_findings->setObjectName(QStringLiteral("lLuaCheck"));
    // Dark red text; a palette, since a style sheet would give the label a
    // style of its own, which is costly to set up at start-up.
    QPalette darkRed = m_findings->palette();
    darkRed.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    m_findings->setPalette(darkRed);
    m_findings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_findings->setFixedHeight(m_findings->fontMetrics().height());
    // Ignored lets a long finding be cut off instead of widening the page; showFindings puts the
    // whole text in the tooltip.
    m_findings->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_ui.glScripts->addWidget(m_findings, 2, 0, 1, 2);
    connect(m_liveCheck, &LuaLiveCheck::checked, this, &LuaArea::showFindings);
    connect(&m_upload, &LuaUpload::uploadedBeforeSave, this, &LuaArea::uploadedBeforeSave);
    connect(&m_upload, &LuaUpload::uploadStarted, this, &LuaArea::uploadStarted);
    // running() covers the compile as well as the sending, so the check answers true for the whole
    // upload.
    m_services.addOperationCheck(this, [this] { return m_upload.running(); });

    // No change signal has arrived yet, so both slots are called once to bring the tab, the script
    // list and the Send button in line with the form's first state.
    cbUseLua_changed();
    teLuaCode_textChanged();
}

LuaArea::~LuaArea() { finishForClose(); }

// The destructor calls this again, which does no harm: a loader already reset stays null and
// m_upload tolerates a second call.
void LuaArea::finishForClose()
{
    m_upload.finishForClose();
    m_loader.reset();
}

void LuaArea::listAllLuaScripts()
{
    // The leading :: picks the free function; without it the name would mean this method. Paths
    // and names come from one list, so box and map are replaced together.
    const LuaScriptList list = ::listAllLuaScripts();
    m_luaScripts = list.paths;
    m_ui.cbLuaScripts->clear();
    m_ui.cbLuaScripts->addItems(list.names);
}

void LuaArea::cbUseLua_changed()
{
    const bool useLua = m_ui.cbUseLua->currentIndex() == USE_LUA_YES;
    m_ui.twMain->setTabEnabled(TABKEY::LUA, useLua);
    if (!useLua)
        return;
    // Read again at every switch to Lua, so script files added meanwhile appear.
    listAllLuaScripts();
    m_liveCheck->setNbiot(m_services.session().isNBIoT.load());
}

void LuaArea::teLuaCode_textChanged()
{
    // Only an empty text disables the button; blanks or a lone line break count as a script.
    m_ui.pbSendLua->setEnabled(!m_ui.teLuaCode->toPlainText().isEmpty());
    // The radio decides which send function a script needs; it is known once connected.
    m_liveCheck->setNbiot(m_services.session().isNBIoT.load());
}

// Only a console that is on takes a chunk.
void LuaArea::teLuaCmd_textChanged()
{
    m_ui.pbSendLuaCmds->setEnabled(m_services.session().interactiveModeActive.load()
                                   && !m_ui.teLuaCmd->toPlainText().isEmpty());
}

// Two findings are shown as "first; second". An empty list clears both the label and the tooltip,
// so no old finding stays behind.
void LuaArea::showFindings(const QList<LuaFinding> &findings)
{
    QStringList texts;
    for (const LuaFinding &finding : findings)
        texts << findingText(finding).translated();
    const QString shown = texts.join(QStringLiteral("; "));
    m_findings->setText(shown);
    m_findings->setToolTip(shown);
}

void LuaArea::pbSaveLua_clicked()
{
    QString fileName =
        m_services.saveFileName(QCoreApplication::translate("MainWindow", "Save Lua script"), luaFilter(),
                                FileKind::LuaScript);
    if (fileName.isEmpty())
        return;
    // A bare "blink" becomes "blink.lua", while "blink.txt" and also "v1.2", whose suffix is "2",
    // keep the name as entered.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".lua");
    if (const Result<void> saved = saveLuaScript(fileName, m_ui.teLuaCode->toPlainText()); !saved) {
        m_services.displayMessage(saved.failure().text.translated(), saved.failure().detail.translated(), ICON_ERROR);
        return;
    }
    listAllLuaScripts();
}

void LuaArea::pbLoadLua_clicked(bool showDlg)
{
    if (showDlg) {
        const QString fileName =
            m_services.openFileName(QCoreApplication::translate("MainWindow", "Open Lua script"), luaFilter(),
                                    FileKind::LuaScript);
        if (!fileName.isEmpty())
            loadScriptFile(fileName);
        return;
    }
    // A name that is not in the map, such as the empty text of an empty box, loads nothing and
    // shows no message.
    const auto found = m_luaScripts.constFind(m_ui.cbLuaScripts->currentText());
    if (found != m_luaScripts.constEnd())
        loadScriptFile(found.value());
}

void LuaArea::loadScriptFile(const QString &fileName)
{
    // Assigning m_loader destroys the previous thread object, so a request made during a load is
    // dropped, with a line in the run log only.
    if (m_loader && m_loader->isRunning()) {
        print("Load of ", fileName, " not started: another file is loading");
        return;
    }
    m_loader = std::make_unique<LoadFromFileThread>(m_services.session(), fileName);
    LoadFromFileThread *loader = m_loader.get();
    m_services.showReports(this, loader);
    // Queued, because fillLuaCode changes widgets and must run on the GUI thread; connected before
    // start so that the result cannot be missed.
    connect(loader, &LoadFromFileThread::loadFromFile, this, &LuaArea::fillLuaCode, Qt::QueuedConnection);
    loader->start();
}

void LuaArea::fillLuaCode(const QString &text)
{
    // The loader's empty text stands for a failed load; the script already in the editor is kept.
    if (text.isEmpty()) {
        m_services.displayMessage(
            QCoreApplication::translate("MainWindow", "Failed to load lua file due to wrong format!"), QString(),
            ICON_ERROR);
        return;
    }
    m_ui.teLuaCode->setPlainText(text);
    LuaHighlighter::attachFresh(m_ui.teLuaCode->document());
}

void LuaArea::checkAndSendLuaCode() { m_upload.start(m_ui.teLuaCode->toPlainText(), LuaUpload::Purpose::Send); }

void LuaArea::uploadBeforeSave()
{
    m_upload.start(m_ui.teLuaCode->toPlainText(), LuaUpload::Purpose::BeforeSave);
}
