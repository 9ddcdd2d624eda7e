#pragma once

#include "base/RunLog.h"

#include <QDateTime>
#include <QFile>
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
        m_fileName = runlog::fileName();
    }
    ~TestLog() { runlog::close(); }

    // Read through the writers' lock while the log is open, from the file once a window closed it.
    QStringList lines() const
    {
        QString contents, error;
        if (!runlog::readAll(&contents, &error)) {
            QFile file(m_fileName);
            // Traced answers may hold NUL bytes: convert the whole array.
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            contents = QString::fromUtf8(bytes.constData(), bytes.size());
        }
        return contents.split(QLatin1Char('\n'));
    }
    // The lines written after the four header lines and after `mark` lines.
    QStringList linesAfter(int mark) const { return lines().mid(mark); }
    int mark() const { return lines().size() - 1; }

private:
    QTemporaryDir m_dir;
    QString m_fileName;
};
