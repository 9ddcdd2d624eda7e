#pragma once

class ConverterSession;
class Ui_MainWindow;

// What the user may touch in each state of the link (_enableGUI) and of the
// session's converter: a table of rules over the controls, and the tabs to return to when the interface
// comes back after a busy spell.
class InterfaceState {
public:
    InterfaceState(Ui_MainWindow &ui, const ConverterSession &session);

    void enableGUI(bool enable, bool luaEnabled);
    // Whether the interface was last enabled.
    bool enabled() const { return m_previously.enable; }

private:
    void rememberOrRestoreTabs(bool enable);
    void applyEnableRules(bool enable, bool luaEnabled);
    void highlightLuaPanesAfresh();
    void showFirstEnabledTabFrom(int shownTab);

    // The value of enable at the last call and the tabs current when the
    // interface was last disabled, to return to them afterwards.
    struct EnabledPreviously {
        bool enable = false;
        int mainTab = 0;
        int busTab = 0;
        int luaTab = 0;
    };

    Ui_MainWindow &m_ui;
    const ConverterSession &m_session;
    EnabledPreviously m_previously;
};
