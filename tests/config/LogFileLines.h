#pragma once

#include "app/RunLog.h"

#include <QFile>
#include <QStringList>

// The run log's lines, read from its file. Traced answers may hold NUL
// characters, at which runlog::readAll's conversion to text stops.
inline QStringList logFileLines()
{
    QFile file(runlog::fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return QString::fromUtf8(bytes.constData(), bytes.size()).split(QLatin1Char('\n'));
}
