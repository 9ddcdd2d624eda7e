#pragma once

#include <QString>

class QComboBox;

// Combo box positions that are always a valid item index for a block field.

// The selected index, or 0 when nothing is selected.
int getCurrentIndexSafely(const QComboBox *combo);

// The index of the item whose text equals text exactly (case-sensitive), or 0 when none does.
int findTextIndexSafely(const QComboBox *combo, const QString &text);
