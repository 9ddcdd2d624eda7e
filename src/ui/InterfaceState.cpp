// What the user may touch in each state of the link: _enableGUI.

#include "InterfaceState.h"

#include "TabKey.h"
#include "config/LoraPanel.h"
#include "config/LuaStatusRecord.h"
#include "link/ConverterSession.h"
#include "lua/LuaHighlighter.h"
#include "ui_mainWindow.h"


#include <vector>

namespace {

// What the rules look at. The two window facts are read live, so that a rule
// sees what an earlier rule of the same call has changed.
struct LinkState {
    bool enable;
    bool luaEnabled;
    bool isNBIoT;
    bool isBoot;
    bool useOnlyLua;
    bool consoleOn;
    const Ui_MainWindow &window;

    bool luaChosen() const { return window.cbUseLua->currentIndex() == USE_LUA_YES; }
    // Send has something to send, to a console that is on (not only being entered or left).
    bool chunkSendable() const { return luaEnabled && consoleOn && !window.teLuaCmd->toPlainText().isEmpty(); }
    // An empty entry keeps the converter's address; a partial one may not be written.
    bool devAddrAcceptable() const { return !devAddrProblem(window.leSetDevAddr->text()); }
};

// A control, or one tab of a tab widget (which disables its whole page).
struct Target {
    QWidget *widget = nullptr;
    QTabWidget *tabs = nullptr;
    int index = -1;

    void setEnabled(bool on) const
    {
        if (widget)
            widget->setEnabled(on);
        else
            tabs->setTabEnabled(index, on);
    }
};

Target control(QWidget *w) { return Target{w, nullptr, -1}; }
Target tab(QTabWidget *tabs, int index) { return Target{nullptr, tabs, index}; }

struct EnableRule {
    std::vector<Target> targets;
    bool (*enabledWhen)(const LinkState &);
    // Runs before the targets are set.
    void (*prepare)(Ui_MainWindow &, const LinkState &) = nullptr;
};

// A converter in a Lua-only mode has no bus tables: its configuration is the script.
void chooseLuaForLuaOnlyModes(Ui_MainWindow &w, const LinkState &s)
{
    if (s.useOnlyLua)
        w.cbUseLua->setCurrentIndex(USE_LUA_YES);
}

// Applied in this order; later rules may read what earlier ones changed.
std::vector<EnableRule> enableRules(Ui_MainWindow &w)
{
    return {
        {{control(w.cbBaudrate), control(w.cbParity), control(w.cbStopBits), control(w.cbDataBits),
          control(w.sbRetry), control(w.sbTimeout), control(w.twRequests), control(w.pbRequestsAddRow),
          control(w.twResponses), control(w.pbResponsesRemoveRow), control(w.pbResponsesAddRow)},
         [](const LinkState &s) { return s.enable; }},
        {{tab(w.twRS485_MBUS, TABKEY::MBUS_RS485_SETTINGS), tab(w.twRS485_MBUS, TABKEY::MBUS_RS485_REQUESTS),
          tab(w.twRS485_MBUS, TABKEY::MBUS_RS485_RESPONSES)},
         [](const LinkState &s) { return s.enable && !s.useOnlyLua; },
         chooseLuaForLuaOnlyModes},
        {{tab(w.twMain, TABKEY::LUA)}, [](const LinkState &s) { return (s.enable || s.luaEnabled) && s.luaChosen(); }},
        {{control(w.pbSendLua), control(w.pbSaveLua), control(w.pbLoadLua)},
         [](const LinkState &s) { return !s.luaEnabled; }},
        {{control(w.teLuaInteractive), control(w.teLuaCmd)}, [](const LinkState &s) { return s.luaEnabled; }},
        {{control(w.pbInteractiveMode)}, [](const LinkState &s) { return s.enable || s.luaEnabled; }},
        {{control(w.pbInteractiveModeClear)}, [](const LinkState &s) { return s.luaEnabled; }},
        {{control(w.pbSendLuaCmds)}, [](const LinkState &s) { return s.chunkSendable(); }},
        {{tab(w.twLua, TABKEY::LUA_SCRIPTS)}, [](const LinkState &s) { return s.enable && !s.luaEnabled; }},
        {{tab(w.twLua, TABKEY::LUA_DEBUG)}, [](const LinkState &s) { return s.enable || s.luaEnabled; }},
        {{control(w.pbSaveFile), control(w.pbLoadFile), control(w.pbLoadDevice), control(w.pbSaveYaml)},
         [](const LinkState &s) { return s.enable; }},
        {{control(w.pbSaveDevice)}, [](const LinkState &s) { return s.enable && s.devAddrAcceptable(); }},
        {{control(w.leDevAddr), control(w.leDevEui), control(w.leNwsKey), control(w.leAppsKey),
          control(w.pbCopyLoraQueryAdd), control(w.pbCopyLoraQueryDelete)},
         [](const LinkState &s) { return s.enable && !s.isNBIoT; }},
        {{tab(w.twMain, TABKEY::LORA)}, [](const LinkState &s) { return s.enable && !s.isNBIoT; }},
        {{tab(w.twMain, TABKEY::NBIOT)}, [](const LinkState &s) { return s.enable && s.isNBIoT; }},
        {{control(w.gbLORA)}, [](const LinkState &s) { return s.enable; }},
        {{control(w.cbLORAPower), control(w.cbLORAConfirmed), control(w.cbLORAADR), control(w.cbLORADataRate)},
         [](const LinkState &s) { return s.enable && !s.isNBIoT; }},
        {{control(w.sbTiming)}, [](const LinkState &s) { return s.enable; }},
        {{control(w.leSetDevAddr), control(w.sbLosses), control(w.sbAntennaGain)},
         [](const LinkState &s) { return s.enable && !s.isNBIoT; }},
        // What a converter with only its bootloader still offers: the firmware update.
        {{control(w.pbUpdatefw)}, [](const LinkState &s) { return s.enable || s.isBoot; }},
        {{tab(w.twMain, TABKEY::MBUS_RS485)}, [](const LinkState &s) { return s.enable && !s.useOnlyLua; }},
        {{tab(w.twMain, TABKEY::DEVICEINFO)}, [](const LinkState &s) { return s.enable || s.isBoot; }},
    };
}

} // namespace

InterfaceState::InterfaceState(Ui_MainWindow &ui, const ConverterSession &session)
    : m_ui(ui)
    , m_session(session)
{
}

void InterfaceState::enableGUI(bool enable, bool luaEnabled)
{
    rememberOrRestoreTabs(enable);
    const int shownTab = m_ui.twMain->currentIndex();
    // Before the rules: a fresh highlighter reports a change of its pane's
    // text, whose handler would otherwise overrule the Send buttons' rules.
    if (enable)
        highlightLuaPanesAfresh();
    applyEnableRules(enable, luaEnabled);
    showFirstEnabledTabFrom(shownTab);
}

void InterfaceState::highlightLuaPanesAfresh()
{
    for (QPlainTextEdit *pane : std::initializer_list<QPlainTextEdit *>{m_ui.teLuaCode, m_ui.teLuaInteractive, m_ui.teLuaCmd})
        LuaHighlighter::attachFresh(pane->document());
}

void InterfaceState::rememberOrRestoreTabs(bool enable)
{
    if (enable == m_previously.enable)
        return;
    if (enable) {
        m_ui.twMain->setCurrentIndex(m_previously.mainTab);
        m_ui.twRS485_MBUS->setCurrentIndex(m_previously.busTab);
        m_ui.twLua->setCurrentIndex(m_previously.luaTab);
    } else {
        m_previously.mainTab = m_ui.twMain->currentIndex();
        m_previously.busTab = m_ui.twRS485_MBUS->currentIndex();
        m_previously.luaTab = m_ui.twLua->currentIndex();
    }
    m_previously.enable = enable;
}

void InterfaceState::applyEnableRules(bool enable, bool luaEnabled)
{
    const LinkState state{enable,
                          luaEnabled,
                          m_session.isNBIoT.load(),
                          m_session.isBoot.load(),
                          m_session.useOnlyLua.load(),
                          m_session.interactiveModeActive.load(),
                          m_ui};
    for (const EnableRule &rule : enableRules(m_ui)) {
        if (rule.prepare)
            rule.prepare(m_ui, state);
        const bool on = rule.enabledWhen(state);
        for (const Target &target : rule.targets)
            target.setEnabled(on);
    }
}

// The tab widget moves off a current tab that gets disabled by itself, to
// whatever is enabled at that moment, which a later rule may change again.
// Settle from the tab that was shown instead. About is never disabled.
void InterfaceState::showFirstEnabledTabFrom(int shownTab)
{
    for (int i = shownTab; i < m_ui.twMain->count(); ++i) {
        if (m_ui.twMain->isTabEnabled(i)) {
            m_ui.twMain->setCurrentIndex(i);
            return;
        }
    }
}
