#include "JournalArea.h"

#include "JournalHistoryDialog.h"
#include "WindowServices.h"
#include "base/RunLog.h"
#include "base/ToolSettings.h"
#include "ui_mainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>

namespace {

const QString URL_SETTING = QStringLiteral("journal/url");

JournalArea::UrlInputHook &urlInputHook()
{
    static JournalArea::UrlInputHook hook;
    return hook;
}

} // namespace

void JournalArea::setUrlInputHookForTests(UrlInputHook hook) { urlInputHook() = std::move(hook); }

JournalArea::JournalArea(Ui_MainWindow &ui, WindowServices &services)
    : m_ui(ui)
    , m_services(services)
    , m_history(new QPushButton(ui.pbCopyLoraQueryDelete->parentWidget()))
{
    m_history->setObjectName(QStringLiteral("pbJournalHistory"));
    m_ui.hlCopyLoraQuery->addWidget(m_history);
    auto *change = new QAction(m_history);
    connect(change, &QAction::triggered, this, &JournalArea::changeUrl);
    m_history->addAction(change);
    m_history->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_history, &QPushButton::clicked, this, &JournalArea::showHistory);
    connect(&m_journal, &JournalService::appended, this, &JournalArea::reportAppend);
    connect(&m_journal, &JournalService::historyRead, this, &JournalArea::showRecords);
    retranslate();
}

void JournalArea::retranslate()
{
    m_history->setText(QCoreApplication::translate("MainWindow", "History"));
    m_history->setToolTip(QCoreApplication::translate("MainWindow", "The journal's records of this converter; "
                                                                    "right-click to choose the journal"));
    m_history->actions().at(0)->setText(QCoreApplication::translate("MainWindow", "Change journal..."));
}

// A stored URL that no longer parses gives the default, as no setting does.
JournalPlace JournalArea::place()
{
    QString error;
    const std::optional<JournalTarget> target =
        parseJournalUrl(toolSettings().value(URL_SETTING, DEFAULT_JOURNAL_URL).toString(), &error);
    return {target ? *target : *parseJournalUrl(DEFAULT_JOURNAL_URL, &error)};
}

void JournalArea::append(const JournalRecord &record) { m_journal.append(place(), record); }

// The operation has ended already; a record that waits or was lost is only said.
void JournalArea::reportAppend(const JournalAppend &result)
{
    if (result.outcome != JournalAppend::Outcome::Stored)
        m_services.setStatusLabel(result.message());
}

void JournalArea::showHistory()
{
    m_historyDevEui = m_ui.leDevEui->text().trimmed();
    if (m_historyDevEui.isEmpty()) {
        m_services.displayMessage(QCoreApplication::translate("MainWindow", "No converter loaded: its DEVEUI is not known."),
                                  QString());
        return;
    }
    m_journal.readHistory(place(), {m_historyDevEui, {}});
}

void JournalArea::showRecords(const QList<JournalRecord> &records, const QString &error)
{
    if (!error.isEmpty()) {
        m_services.displayMessage(QCoreApplication::translate("MainWindow", "The journal could not be read."), error,
                                  ICON_ERROR);
        return;
    }
    auto *dialog = new JournalHistoryDialog(m_historyDevEui, records, m_history->window());
    dialog->show();
}

void JournalArea::changeUrl()
{
    const std::optional<QString> entered = askUrl();
    if (!entered)
        return;
    QString error;
    if (!parseJournalUrl(entered->trimmed(), &error)) {
        m_services.displayMessage(QCoreApplication::translate("MainWindow", "Journal not changed."), error, ICON_ERROR);
        return;
    }
    toolSettings().setValue(URL_SETTING, entered->trimmed());
    print("Journal: ", entered->trimmed());
    m_services.setStatusLabel(QCoreApplication::translate("MainWindow", "Journal changed."));
}

std::optional<QString> JournalArea::askUrl()
{
    if (urlInputHook())
        return urlInputHook()();
    bool accepted = false;
    const QString text = QInputDialog::getText(
        m_history->window(), QCoreApplication::translate("MainWindow", "Journal"),
        QCoreApplication::translate("MainWindow", "Journal URL: sqlite:PATH or postgresql://USER@HOST[:PORT]/DB "
                                                  "(the password comes from PGPASSWORD or ~/.pgpass):"),
        QLineEdit::Normal, place().target.url(), &accepted);
    return accepted ? std::optional<QString>(text) : std::nullopt;
}
