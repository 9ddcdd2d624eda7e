#pragma once

#include <QStringList>

// A stored index as the position of a combo box item: -1, no selection,
// when the list has no such item.
inline int itemIndexOrNone(const QStringList &items, qint64 index)
{
    return index >= 0 && index < items.size() ? static_cast<int>(index) : -1;
}
