/*
 * Keeps the journal of the window's operations and shows it to the user. Each follow method begins
 * a record with what is known before its worker runs, lets a WorkerJournal complete it from the
 * worker's signals, and passes the finished record to append(). Appending and reading history both
 * go through service(), whose answers return as signals to reportAppend() and showRecords(). The
 * journal's place is worked out anew for each request, so a changed URL counts from the next one.
 */
#include "JournalArea.h"

#include "ConnectionArea.h"
#include "ControlValues.h"
#include "DeviceConfigArea.h"
#include "JournalHistoryDialog.h"
#include "WindowServices.h"
#include "WorkerJournal.h"
#include "base/RunLog.h"
#include "base/ToolSettings.h"
#include "bootload/SendFirmwareThread.h"
#include "config/LoadFromDeviceThread.h"
#include "config/SaveToDeviceThread.h"
#include "files/ConfigDocument.h"
#include "link/ConverterSession.h"
#include "link/SerialLine.h"
#include "lua/SendLuaCodeThread.h"
#include "ui_mainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>

namespace {

// The key under which the chosen URL is stored. Under another key an earlier choice would not be
// found, and place() would fall back to the default.
const QString URL_SETTING = QStringLiteral("journal/url");

// Returns a reference to a static, so the setter and askUrl() share one hook. An empty hook means
// that the real input dialog is used.
JournalArea::UrlInputHook &urlInputHook()
{
    static JournalArea::UrlInputHook hook;
    return hook;
}

} // namespace

void JournalArea::setUrlInputHookForTests(UrlInputHook hook) { urlInputHook() = std::move(hook); }

// The History button is created here, not in the form, and belongs to the parent widget of the
// copy buttons; m_history only points to it.
JournalArea::JournalArea(Ui_MainWindow &ui, WindowServices &services, const ConnectionArea &connection,
                         const DeviceConfigArea &deviceConfig)
    : m_ui(ui)
    , m_services(services)
    , m_connection(connection)
    , m_deviceConfig(deviceConfig)
    , m_history(new QPushButton(ui.pbCopyLoraQueryDelete->parentWidget()))
{
    m_history->setObjectName(QStringLiteral("pbJournalHistory"));
    // A row of its own: beside the two fixed-width copy buttons it would not fit the window.
    m_history->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // rowCount() is the index just past the last row, so this appends: with rows 0 to 5 the button
    // goes into a new row 6.
    m_ui.flDeviceInfo->setWidget(m_ui.flDeviceInfo->rowCount(), QFormLayout::FieldRole, m_history);
    auto *change = new QAction(m_history);
    connect(change, &QAction::triggered, this, &JournalArea::changeUrl);
    m_history->addAction(change);
    // With this policy a right-click lists the button's own actions, so no menu has to be built.
    m_history->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_history, &QPushButton::clicked, this, &JournalArea::showHistory);
    // Comes last because it sets the text of the action added above.
    retranslate();
}

// Its thread starts with the first record or history read, not with the window.
JournalService &JournalArea::service()
{
    if (!m_journal) {
        m_journal = std::make_unique<JournalService>();
        // Connected only when the service is created; connecting on each call would report every
        // result several times.
        connect(m_journal.get(), &JournalService::appended, this, &JournalArea::reportAppend);
        connect(m_journal.get(), &JournalService::historyRead, this, &JournalArea::showRecords);
    }
    return *m_journal;
}

// The form's own retranslation does not know this button, so its texts are set here, at
// construction and again after a change of language.
void JournalArea::retranslate()
{
    m_history->setText(QCoreApplication::translate("MainWindow", "History"));
    m_history->setToolTip(QCoreApplication::translate("MainWindow", "The journal's records of this converter; "
                                                                    "right-click to choose the journal"));
    // at(0) relies on the change action being the first one added to the button.
    m_history->actions().at(0)->setText(QCoreApplication::translate("MainWindow", "Change journal..."));
}

// A stored URL that no longer parses gives the default, as no setting does.
JournalPlace JournalArea::place()
{
    const Result<JournalTarget> target =
        parseJournalUrl(toolSettings().value(URL_SETTING, DEFAULT_JOURNAL_URL).toString());
    // The default is taken without a test, so DEFAULT_JOURNAL_URL must itself always parse.
    return {target ? target.value() : parseJournalUrl(DEFAULT_JOURNAL_URL).value()};
}

void JournalArea::append(const JournalRecord &record) { service().append(place(), record); }

JournalRecord JournalArea::startRecord(const QString &operation) const
{
    JournalRecord record = newJournalRecord(journalfrontend::WINDOW, operation);
    // The local shared pointer keeps the line alive between the test and the use of its port name.
    // Without a line the port stays empty.
    const std::shared_ptr<SerialLine> line = m_services.session().serialLine();
    record.port = line ? line->portName() : QString();
    // Until a converter has been loaded there is nothing to describe, and the record goes on
    // without it.
    if (m_deviceConfig.loadedSnapshot())
        describeConverter(record, *m_deviceConfig.loadedSnapshot());
    return record;
}

// The converter is described by what this load reads, not by the last one.
void JournalArea::followLoad(LoadFromDeviceThread *reader)
{
    // Shared because the handlers below outlive this call: two of them fill the snapshot as the
    // worker reports, and the last one reads it. The mode word and the NB-IoT flag are taken now,
    // at the start of the load.
    auto snapshot = std::make_shared<LoadedSnapshot>();
    snapshot->modeWord = m_connection.connectedTo();
    snapshot->isNBIoT = m_services.session().isNBIoT.load();
    WorkerJournal journal(reader, startRecord(journalop::LOAD), m_services.session());
    journal.noteOn(&LoadFromDeviceThread::setDeviceInfo,
                   [snapshot](JournalRecord &, const QByteArray &identity) { snapshot->identity = identity; });
    journal.noteOn(&LoadFromDeviceThread::setLoadedDeviceInfo,
                   [snapshot](JournalRecord &, const DeviceInfo &info) { snapshot->info = info; });
    // The reason is stored as its source text, not translated, so the journal does not vary with
    // the window's language.
    journal.failOn(&LoadFromDeviceThread::loadFailed, [](const UiText &reason) { return reason.source(); });
    // The final step describes the converter again from this load's snapshot, over what
    // startRecord() may have taken from the previous one.
    journal.handOver(this, [this](const JournalRecord &record) { append(record); },
                     [snapshot](JournalRecord &record) { describeConverter(record, *snapshot); });
}

void JournalArea::followWrite(SaveToDeviceThread *writer, const QString &backupPath)
{
    JournalRecord record = startRecord(journalop::WRITE);
    record.backupFile = backupPath;
    // Built from the controls as the write begins, so later edits do not alter the hash. If no
    // document can be built, the record is kept without one.
    const std::optional<nlohmann::json> document =
        buildConfigDocument(controlvalues::configValues(m_ui, m_connection.connectedTo()), m_services.session().isNBIoT.load());
    if (document)
        record.configSha256 = configDocumentSha256(*document);
    WorkerJournal journal(writer, record, m_services.session());
    journal.failOn(&SaveToDeviceThread::saveFailed,
                   [](const UiText &reason, const WriteOutcome &) { return reason.source(); });
    journal.handOver(this, [this](const JournalRecord &done) { append(done); });
}

void JournalArea::followFlash(SendFirmwareThread *flasher)
{
    WorkerJournal journal(flasher, startRecord(journalop::FLASH), m_services.session());
    // firmwareSent reports both outcomes, so success has to give an empty reason, and only false
    // gives a text.
    journal.failOn(&SendFirmwareThread::firmwareSent,
                   [](bool flashed) { return flashed ? QString() : QStringLiteral("the firmware update failed"); });
    journal.handOver(this, [this](const JournalRecord &record) { append(record); });
}

void JournalArea::followLuaUpload(SendLuaCodeThread *sender)
{
    WorkerJournal journal(sender, startRecord(journalop::LUA_UPLOAD), m_services.session());
    // A text "A" with the detail "B" is stored as "A: B"; with an empty detail it is just "A",
    // without a trailing colon.
    journal.failOn(&SendLuaCodeThread::sendingFailed, [](const Failure &failure) {
        return failure.detail.source().isEmpty() ? failure.text.source()
                                                 : failure.text.source() + QStringLiteral(": ") + failure.detail.source();
    });
    journal.handOver(this, [this](const JournalRecord &record) { append(record); });
}

// The operation has ended already; a record that waits or was lost is only said.
void JournalArea::reportAppend(const JournalAppend &result)
{
    if (!result.message().isEmpty())
        m_services.setStatusLabel(result.message());
}

void JournalArea::showHistory()
{
    // Remembered because the records arrive later by signal, when the field may already show
    // another converter. A field with only spaces counts as empty.
    m_historyDevEui = m_ui.leDevEui->text().trimmed();
    if (m_historyDevEui.isEmpty()) {
        m_services.displayMessage(QCoreApplication::translate("MainWindow", "No converter loaded: its DEVEUI is not known."),
                                  QString());
        return;
    }
    service().readHistory(place(), {m_historyDevEui, {}});
}

void JournalArea::showRecords(const QList<JournalRecord> &records, const QString &error)
{
    // Only an error text means failure; an empty list without one opens an empty table.
    if (!error.isEmpty()) {
        m_services.displayMessage(QCoreApplication::translate("MainWindow", "The journal could not be read."), error,
                                  ICON_ERROR);
        return;
    }
    // Not deleted here: the dialog deletes itself when closed. It is shown without blocking, so
    // the window stays usable beside it.
    auto *dialog = new JournalHistoryDialog(m_historyDevEui, records, m_history->window());
    dialog->show();
}

void JournalArea::changeUrl()
{
    // No value means canceled. An empty text that was accepted is a value and goes on to the
    // parser.
    const std::optional<QString> entered = askUrl();
    if (!entered)
        return;
    // Parsed only as a test. What is stored is the trimmed text, which place() parses again at
    // each use.
    if (const Result<JournalTarget> target = parseJournalUrl(entered->trimmed()); !target) {
        m_services.displayMessage(QCoreApplication::translate("MainWindow", "Journal not changed."),
                                  target.failure().text.source(), ICON_ERROR);
        return;
    }
    toolSettings().setValue(URL_SETTING, entered->trimmed());
    print("Journal: ", entered->trimmed());
    m_services.setStatusLabel(QCoreApplication::translate("MainWindow", "Journal changed."));
}

std::optional<QString> JournalArea::askUrl()
{
    // A hook replaces the dialog entirely, and its answer, canceled or not, goes through the same
    // checks in changeUrl().
    if (urlInputHook())
        return urlInputHook()();
    bool accepted = false;
    const QString text = QInputDialog::getText(
        m_history->window(), QCoreApplication::translate("MainWindow", "Journal"),
        QCoreApplication::translate("MainWindow", "Journal URL: sqlite:PATH or postgresql://USER@HOST[:PORT]/DB "
                                                  "(the password comes from PGPASSWORD or ~/.pgpass):"),
        QLineEdit::Normal, place().target.url(), &accepted);
    // The text is empty both after a cancel and after accepting an empty field; only the flag
    // tells them apart.
    return accepted ? std::optional<QString>(text) : std::nullopt;
}
