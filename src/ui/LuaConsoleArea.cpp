#include "LuaConsoleArea.h"

#include "WindowServices.h"
#include "link/ConverterSession.h"
#include "lua/ConsoleInput.h"
#include "lua/LuaHighlighter.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextCursor>

#include <utility>

namespace {
constexpr int FRAME_MS = 16;
}

LuaConsoleArea::LuaConsoleArea(Ui_MainWindow &ui, WindowServices &services)
    : m_ui(ui)
    , m_services(services)
    , m_console(services.session())
{
    for (QPlainTextEdit *pane : {m_ui.teLuaInteractive, m_ui.teLuaCmd})
        LuaHighlighter::attachFresh(pane->document());
    m_ui.teLuaInteractive->installEventFilter(this);
    m_ui.teLuaInteractive->setMaximumBlockCount(PANE_LINES);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(FRAME_MS);
    connect(&m_showTimer, &QTimer::timeout, this, &LuaConsoleArea::showReceived);

    m_services.showReports(this, &m_console);
    connect(&m_console, &InteractiveModeThread::sendNewline, this,
            [this](const QString &text) { pbSendLuaCmds_clicked(text); }, Qt::QueuedConnection);
    connect(&m_console, &InteractiveModeThread::interactiveModeReceive, this,
            &LuaConsoleArea::interactiveModeReceive, Qt::QueuedConnection);
    // A run ended by a restart keeps the console switched on; one ended by a
    // failed line switches it off. The toggle says which.
    connect(&m_console, &WorkerThread::workEnded, this, &LuaConsoleArea::refreshToggleText, Qt::QueuedConnection);
}

LuaConsoleArea::~LuaConsoleArea() { m_ui.teLuaInteractive->removeEventFilter(this); }

// A run asked to stop is on its way out: the console counts as off.
bool LuaConsoleArea::consoleRunning() const { return m_console.isRunning() && !m_console.isStopRequested(); }

void LuaConsoleArea::refreshToggleText()
{
    m_ui.pbInteractiveMode->setText(m_services.session().interactiveModeActive.load()
                                        ? QCoreApplication::translate("MainWindow", "Debug OFF")
                                        : QCoreApplication::translate("MainWindow", "Debug ON"));
}

void LuaConsoleArea::pbInteractiveMode_clicked()
{
    if (consoleRunning()) {
        m_console.switchOff();
        m_ui.pbSendLuaCmds->setEnabled(false);
    } else {
        m_services.interface().enableGUI(false, true);
        m_console.switchOn();
    }
    refreshToggleText();
}

// A console halted by a restart is still switched on: left so, the next
// connect would resume it instead of showing the converter.
void LuaConsoleArea::leaveConsole()
{
    if (!consoleRunning() && !m_services.session().interactiveModeActive.load())
        return;
    m_console.switchOff();
    m_ui.pbSendLuaCmds->setEnabled(false);
    refreshToggleText();
}

void LuaConsoleArea::pbInteractiveModeClear_clicked()
{
    m_received.clear();
    m_ui.teLuaInteractive->setPlainText(QStringLiteral("~> "));
    LuaHighlighter::attachFresh(m_ui.teLuaInteractive->document());
}

void LuaConsoleArea::pbSendLuaCmds_clicked(const QString &text)
{
    const QString chunk = text.isEmpty() ? m_ui.teLuaCmd->toPlainText() : text;
    m_console.sendLuaCode(luaconsole::chunkToLine(chunk));
}

void LuaConsoleArea::interactiveModeReceive(const QString &text)
{
    if (text == QLatin1String("\r"))
        return;
    m_received += text;
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void LuaConsoleArea::showReceived()
{
    QPlainTextEdit *pane = m_ui.teLuaInteractive;
    QTextCursor end = pane->textCursor();
    end.movePosition(QTextCursor::End);
    pane->setTextCursor(end);
    pane->insertPlainText(std::exchange(m_received, QString()));
    pane->ensureCursorVisible();
}

// The pane shows what the converter prints; what the user types goes to the
// converter only, which echoes it.
bool LuaConsoleArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ui.teLuaInteractive || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    luaconsole::sendKey(m_services.session(), static_cast<QKeyEvent *>(event)->text());
    return true;
}
