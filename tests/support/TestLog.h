#pragma once

#include "base/RunLog.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Opens the run log in a temporary directory for one test and reads it back.
class TestLog {
public:
    TestLog()
    {
        QString error;
        if (!runlog::open(m_dir.path(), QDateTime::currentDateTime(), QStringLiteral("testsha"), &error))
            qFatal("run log: %s", qPrintable(error));
    }
    ~TestLog() { runlog::close(); }

    QStringList lines() const
    {
        QString contents, error;
        runlog::readAll(&contents, &error);
        return contents.split(QLatin1Char('\n'));
    }
    // The lines written after the four header lines and after `mark` lines.
    QStringList linesAfter(int mark) const { return lines().mid(mark); }
    int mark() const { return lines().size() - 1; }

private:
    QTemporaryDir m_dir;
};
