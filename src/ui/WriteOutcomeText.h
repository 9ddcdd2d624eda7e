#pragma once

#include "config/WriteOutcome.h"

#include <QString>

// What a save that ended early left behind, in the language installed: the
// parts written and not, the backup, and how to put the converter back.
struct WriteOutcomeText {
    QString text;
    QString informativeText;
};

// backupPath: the backup written before the save, empty when there is none.
WriteOutcomeText writeOutcomeText(const WriteOutcome &outcome, const QString &backupPath);
