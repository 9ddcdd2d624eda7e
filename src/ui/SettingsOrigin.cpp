/*
 * Compares the settings on screen with a snapshot of their last clean state, and remembers where
 * that snapshot came from. Change signals from the controls start a timer whose timeout makes the
 * comparison; a load or a save to a file replaces the snapshot instead. Both paths end in the
 * window title. The recorded origin also decides whether a write to a converter needs a question,
 * and the answers are kept in memory under a key naming that origin.
 */
#include "SettingsOrigin.h"

#include "ControlValues.h"
#include "WindowServices.h"
#include "base/BuildInfo.h"
#include "base/Clock.h"
#include "base/RunLog.h"
#include "link/ConverterSession.h"
#include "ui_mainWindow.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The text arrives in a variable, where Qt's extraction tool cannot see it, so callers mark their
// literals with QT_TRANSLATE_NOOP in the same context.
QString translated(const char *source) { return QCoreApplication::translate("MainWindow", source); }

bool sameCells(const QList<ResponseCells> &a, const QList<ResponseCells> &b)
{
    // Unequal sizes end it here, which keeps b[i] in range below.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].request != b[i].request || a[i].offset != b[i].offset || a[i].length != b[i].length)
            return false;
    }
    return true;
}

// What a save writes of the settings; the identity shown (DEVADDR, DEVEUI)
// is the converter's own, not a setting.
bool sameSettings(const ConfigValues &a, const ConfigValues &b)
{
    // A setting left out of this list can be changed without the title showing an edit.
    return a.connection == b.connection && a.requests == b.requests && sameCells(a.responses, b.responses)
           && a.timing == b.timing && a.lora == b.lora && a.nbiot == b.nbiot && a.useLuaIndex == b.useLuaIndex
           && a.luaCode == b.luaCode;
}

} // namespace

SettingsOrigin::SettingsOrigin(QWidget &window, Ui_MainWindow &ui, WindowServices &services)
    : m_window(window)
    , m_ui(ui)
    , m_services(services)
{
    // With a zero interval the timeout waits for the event loop, so a handler that sets many
    // controls in one go causes one comparison, made after the last of them.
    m_changed.setSingleShot(true);
    m_changed.setInterval(0);
    connect(&m_changed, &QTimer::timeout, this, &SettingsOrigin::compareWithClean);
    watchControls();
}

void SettingsOrigin::watchControls()
{
    const auto changed = [this] { m_changed.start(); };
    for (QComboBox *box : {m_ui.cbUseLua, m_ui.cbBaudrate, m_ui.cbParity, m_ui.cbStopBits, m_ui.cbDataBits,
                           m_ui.cbLORAConfirmed, m_ui.cbLORAADR, m_ui.cbLORADataRate, m_ui.cbLORAPower,
                           m_ui.cbNBIOTProtocol}) {
        connect(box, &QComboBox::currentTextChanged, this, changed);
    }
    for (QSpinBox *box : {m_ui.sbTimeout, m_ui.sbRetry, m_ui.sbTiming, m_ui.sbNBIOTTiming})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, changed);
    for (QLineEdit *edit : {m_ui.leNBIOTIPAddress, m_ui.leNBIOTPort})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(m_ui.teLuaCode, &QPlainTextEdit::textChanged, this, changed);
    for (QTableWidget *table : {m_ui.twRequests, m_ui.twResponses}) {
        connect(table, &QTableWidget::itemChanged, this, changed);
        // itemChanged does not report rows that come, go or move; the model's signals do.
        connect(table->model(), &QAbstractItemModel::rowsInserted, this, changed);
        connect(table->model(), &QAbstractItemModel::rowsRemoved, this, changed);
        connect(table->model(), &QAbstractItemModel::rowsMoved, this, changed);
    }
}

// Call it once the controls hold the new values, because they are read back here as the snapshot.
// The title is redrawn even if the edit flag stays the same, since the origin may have changed.
void SettingsOrigin::settingsShownAreClean()
{
    // Filling the controls has started the timer; its comparison would only repeat what is settled
    // here.
    m_changed.stop();
    m_clean = controlvalues::configValues(m_ui, QString());
    m_edited = false;
    showTitle();
}

void SettingsOrigin::compareWithClean()
{
    ConfigValues shown = controlvalues::configValues(m_ui, QString());
    // A converter that runs only Lua has the interface switch Lua on: no edit of the user's.
    if (m_services.session().useOnlyLua.load())
        shown.useLuaIndex = m_clean.useLuaIndex;
    const bool edited = !sameSettings(shown, m_clean);
    // The title changes only when the flag flips. Typing a value back to its clean state clears
    // the mark again.
    if (edited == m_edited)
        return;
    m_edited = edited;
    showTitle();
}

void SettingsOrigin::loadedFromConverter(const QString &converter, const QString &devEui, quint64 lineId)
{
    // Zero means no write is awaited. The mark is used up below, so only the first load after a
    // write counts as its read-back.
    const bool readBack = m_writtenOnLine != 0 && lineId == m_writtenOnLine;
    m_kind = Kind::Converter;
    m_name = converter;
    m_devEui = devEui;
    m_time = wallclock::now().time();
    m_lineId = lineId;
    // A fresh load gets a key with its time in it, so earlier answers do not carry over. After a
    // read-back of settings from a file, the key is still the file's, and a "don't ask again"
    // given for it still holds.
    if (!readBack)
        m_askKey = QStringLiteral("load %1 %2").arg(converter, wallclock::now().toString(Qt::ISODateWithMs));
    m_writtenOnLine = 0;
    settingsShownAreClean();
}

void SettingsOrigin::loadedFromFile(const QString &path)
{
    m_kind = Kind::File;
    m_name = path;
    m_devEui.clear();
    m_lineId = 0;
    // The absolute path lets one file opened by a relative and by a full path share its answers.
    m_askKey = QStringLiteral("file ") + QFileInfo(path).absoluteFilePath();
    m_writtenOnLine = 0;
    settingsShownAreClean();
}

void SettingsOrigin::savedToFile(const QString &path) { loadedFromFile(path); }

void SettingsOrigin::writeStarted(quint64 lineId) { m_writtenOnLine = lineId; }

bool SettingsOrigin::confirmWriteTo(const QString &converter, const QString &devEui, quint64 lineId)
{
    if (m_kind == Kind::None)
        return true;
    // Two unknown DEVEUIs would compare equal, so an empty one never counts as a match.
    if (m_kind == Kind::Converter
        && (lineId == m_lineId || (!m_devEui.isEmpty() && m_devEui == devEui)))
        return true;
    // An agreement covers one origin and one converter: "file /tmp/a.json to X" says nothing about
    // converter Y.
    const QString pair = m_askKey + QStringLiteral(" to ") + converter;
    if (m_neverAsk.contains(m_askKey) || m_confirmed.contains(pair))
        return true;
    const bool fromFile = m_kind == Kind::File;
    WindowServices::Choice choice;
    // Both values go into one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    choice.text = (fromFile ? translated(QT_TRANSLATE_NOOP("MainWindow", "Write the settings from file %1 to converter %2?"))
                            : translated(QT_TRANSLATE_NOOP("MainWindow", "Write the settings loaded from %1 to converter %2?")))
                      .arg(fromFile ? QFileInfo(m_name).fileName() : m_name, converter);
    choice.infoText = translated(QT_TRANSLATE_NOOP("MainWindow", "What the converter holds now is read and kept in a backup first."));
    choice.answers = {{translated(QT_TRANSLATE_NOOP("MainWindow", "Write")), WindowServices::Answer::Accept},
                      {translated(QT_TRANSLATE_NOOP("MainWindow", "Cancel")), WindowServices::Answer::Reject}};
    choice.optionText = fromFile ? translated(QT_TRANSLATE_NOOP("MainWindow", "Don't ask again for this file")) : translated(QT_TRANSLATE_NOOP("MainWindow", "Don't ask again for these settings"));
    const WindowServices::Reply reply = m_services.choose(choice);
    // The answer is an index into choice.answers, and 0 is Write. A refusal is not remembered, so
    // the next attempt asks again.
    if (reply.answer != 0) {
        print("Write not started: the user keeps the converter's settings");
        return false;
    }
    m_confirmed.insert(pair);
    if (reply.option)
        m_neverAsk.insert(m_askKey);
    return true;
}

SettingsOrigin::Unsaved SettingsOrigin::askAboutUnsavedEdits(const QString &what)
{
    // An edit made just now may still be waiting for the timer, so the flag is brought up to date
    // first.
    compareWithClean();
    if (!m_edited)
        return Unsaved::Discard;
    WindowServices::Choice choice;
    choice.text = translated(QT_TRANSLATE_NOOP("MainWindow", "The settings have unsaved edits."));
    choice.infoText = translated(QT_TRANSLATE_NOOP("MainWindow", "Save them to a file before %1?")).arg(what);
    choice.answers = {{translated(QT_TRANSLATE_NOOP("MainWindow", "Discard")), WindowServices::Answer::Destroy},
                      {translated(QT_TRANSLATE_NOOP("MainWindow", "Save To File")), WindowServices::Answer::Accept},
                      {translated(QT_TRANSLATE_NOOP("MainWindow", "Cancel")), WindowServices::Answer::Reject}};
    // The cases follow the order of choice.answers and must change with it. Anything but 0 or 1
    // counts as Cancel, which keeps the edits. Save only reports the choice; the saving is left to
    // the caller.
    switch (m_services.choose(choice).answer) {
    case 0:
        return Unsaved::Discard;
    case 1:
        return Unsaved::Save;
    default:
        return Unsaved::Cancel;
    }
}

QString SettingsOrigin::originText() const
{
    QString text;
    switch (m_kind) {
    case Kind::Converter:
        text = translated(QT_TRANSLATE_NOOP("MainWindow", "Loaded from %1 at %2"))
                   .arg(m_name, m_time.toString(QStringLiteral("HH:mm")));
        break;
    case Kind::File:
        text = translated(QT_TRANSLATE_NOOP("MainWindow", "From file %1")).arg(QFileInfo(m_name).fileName());
        break;
    case Kind::None:
        // Without an origin there is no text to append ", edited" to, so the word stands alone.
        return m_edited ? translated(QT_TRANSLATE_NOOP("MainWindow", "Edited")) : QString();
    }
    return m_edited ? translated(QT_TRANSLATE_NOOP("MainWindow", "%1, edited")).arg(text) : text;
}

void SettingsOrigin::showTitle()
{
    // The origin first, the mark of edits at the very start and the tool's
    // bare name after them: a window manager shortens a long title in its
    // middle, and the version and build are on the About tab.
    const QString origin = originText();
    // Empty only when nothing was loaded and nothing edited.
    if (origin.isEmpty()) {
        m_window.setWindowTitle(applicationTitle());
        return;
    }
    // An edited a.json gives "*From file a.json, edited - " and then the application's name.
    m_window.setWindowTitle((m_edited ? QStringLiteral("*") : QString()) + origin + QStringLiteral(" - ")
                            + applicationName());
}
