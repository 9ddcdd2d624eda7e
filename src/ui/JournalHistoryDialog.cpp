/*
 * Builds a read-only table with one row per journal record, in the order the caller passes them,
 * as nothing is sorted here. The constructor does all the work and copies the texts into table
 * items, so the record list is not needed afterwards.
 */
#include "JournalHistoryDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

JournalHistoryDialog::JournalHistoryDialog(const QString &devEui, const QList<JournalRecord> &records, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("MainWindow", "History of %1").arg(devEui));
    // Requires creation with new; a dialog on the stack would be deleted twice.
    setAttribute(Qt::WA_DeleteOnClose);
    // The 8 has to match the header labels and the cells list below, so a new column changes all
    // three in the same order.
    auto *table = new QTableWidget(records.size(), 8, this);
    table->setObjectName(QStringLiteral("twJournalHistory"));
    table->setHorizontalHeaderLabels({QCoreApplication::translate("MainWindow", "Time (UTC)"), QCoreApplication::translate("MainWindow", "Operation"), QCoreApplication::translate("MainWindow", "Result"), QCoreApplication::translate("MainWindow", "Station"), QCoreApplication::translate("MainWindow", "User"),
                                      QCoreApplication::translate("MainWindow", "Port"), QCoreApplication::translate("MainWindow", "Backup"), QCoreApplication::translate("MainWindow", "Reason")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int row = 0; row < records.size(); ++row) {
        const JournalRecord &record = records.at(row);
        const QStringList cells{journalTimeText(record.time), record.operation, record.result, record.station,
                                record.user, record.port, record.backupFile, record.reason};
        // The table takes ownership of each item.
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    // Done after filling, since the widths come from the contents.
    table->resizeColumnsToContents();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(900, 400);
}
