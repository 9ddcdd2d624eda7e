#pragma once

#include "journal/JournalRecord.h"

#include <QDialog>
#include <QList>

// A plain list of a converter's journal records, newest first.
class JournalHistoryDialog : public QDialog {
    Q_OBJECT
public:
    JournalHistoryDialog(const QString &devEui, const QList<JournalRecord> &records, QWidget *parent);
};
