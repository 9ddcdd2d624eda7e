/*
 * Both helpers use std::max to turn Qt's -1 for no item into 0, also for an empty combo box.
 */
#include "ComboHelpers.h"

#include <QComboBox>

#include <algorithm>

int getCurrentIndexSafely(const QComboBox *combo) { return std::max(0, combo->currentIndex()); }

int findTextIndexSafely(const QComboBox *combo, const QString &text)
{
    return std::max(0, combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}
