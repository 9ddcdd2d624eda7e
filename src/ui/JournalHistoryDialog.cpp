/*
 * Shows a converter's journal records as a read-only table. The constructor does all the work: it
 * makes one row per record in the order given, with small helpers turning stored words and times
 * into what the user reads. The texts are translated when the dialog is built, so an open one
 * keeps its language.
 */
#include "JournalHistoryDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The journal's words for an operation and its result, as the user reads them.
QString operationText(const QString &operation)
{
    // The macro only marks the texts for translation. The static table holds the English source,
    // and translate() runs at each call, so a dialog opened after a change of language gets the
    // new one.
    static const QHash<QString, const char *> names{
        {journalop::LOAD, QT_TRANSLATE_NOOP("MainWindow", "Load From Device")},
        {journalop::WRITE, QT_TRANSLATE_NOOP("MainWindow", "Save To Device")},
        {journalop::LUA_UPLOAD, QT_TRANSLATE_NOOP("MainWindow", "Lua upload")},
        {journalop::FLASH, QT_TRANSLATE_NOOP("MainWindow", "Firmware update")},
        {journalop::RESTORE, QT_TRANSLATE_NOOP("MainWindow", "Restore from backup")},
    };
    const auto name = names.constFind(operation);
    // A word missing from the table is shown as stored: an operation "calibrate" would appear as
    // "calibrate", not as an empty cell.
    return name == names.constEnd() ? operation : QCoreApplication::translate("MainWindow", *name);
}

QString resultText(const QString &result)
{
    static const QHash<QString, const char *> names{
        {journalresult::OK, QT_TRANSLATE_NOOP("MainWindow", "Done")},
        {journalresult::FAILED, QT_TRANSLATE_NOOP("MainWindow", "Failed")},
        {journalresult::STOPPED, QT_TRANSLATE_NOOP("MainWindow", "Stopped")},
    };
    const auto name = names.constFind(result);
    return name == names.constEnd() ? result : QCoreApplication::translate("MainWindow", *name);
}

// Local time to the second: the journal's UTC with milliseconds is for machines.
QString shownTime(const QDateTime &time)
{
    // Milliseconds are cut off, not rounded: 12:30:45.678 UTC reads 13:30:45 where local time is
    // one hour ahead.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

JournalHistoryDialog::JournalHistoryDialog(const QString &devEui, const QList<JournalRecord> &records, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("MainWindow", "History of %1").arg(devEui));
    // The dialog deletes itself on closing, so it must be created with new, and a caller must not
    // use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The 8 columns, the header labels and the cells of a row must agree in number and order; a
    // new column needs a change in all three.
    auto *table = new QTableWidget(records.size(), 8, this);
    table->setObjectName(QStringLiteral("twJournalHistory"));
    table->setHorizontalHeaderLabels({QCoreApplication::translate("MainWindow", "Time"), QCoreApplication::translate("MainWindow", "Operation"), QCoreApplication::translate("MainWindow", "Result"), QCoreApplication::translate("MainWindow", "Station"), QCoreApplication::translate("MainWindow", "User"),
                                      QCoreApplication::translate("MainWindow", "Port"), QCoreApplication::translate("MainWindow", "Backup"), QCoreApplication::translate("MainWindow", "Reason")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int row = 0; row < records.size(); ++row) {
        const JournalRecord &record = records.at(row);
        const QStringList cells{shownTime(record.time), operationText(record.operation), resultText(record.result),
                                record.station,
                                record.user, record.port, record.backupFile, record.reason};
        // The table takes ownership of each item set into it.
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    // Done after the rows are filled, since the widths are measured from the contents.
    table->resizeColumnsToContents();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it arrives as rejected, and there is no accepted to
    // handle.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(900, 400);
}
