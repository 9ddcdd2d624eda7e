#pragma once

#include "MemoryConverter.h"
#include "MemoryConverterFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// movrant-cli (its path given by the build as MOVRANT_CLI) run as a process
// in a working directory, with the test hooks: every protocol wait scaled
// and the wall clock standing still at `clock`. Or the same command line
// with its converters in memory (MOVRANT_CLI_IN_MEMORY, see
// CliInMemoryMain.cpp).
struct CliProcess {
    QString program = QStringLiteral(MOVRANT_CLI);
    QString workingDirectory;
    QString clock;
    QString timingScale = QStringLiteral("0.25");
    QProcessEnvironment extraEnvironment = {};

    struct Run {
        int exitCode = -1;
        QString out;
        QStringList errLines;

        QString transcript() const { return out + errLines.join(QLatin1Char('\n')); }
    };

    void start(QProcess &process, const QStringList &arguments) const
    {
        process.setWorkingDirectory(workingDirectory);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOVRANT_CLI_TEST_TIMING_SCALE"), timingScale);
        environment.insert(QStringLiteral("MOVRANT_CLI_TEST_CLOCK"), clock);
        environment.insert(extraEnvironment);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
    }

    // Runs to the end (killed after two minutes) with `input` on standard input.
    Run run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        QProcess process;
        start(process, arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000))
            process.kill();
        Run result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.errLines = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

    // The same with these converters in memory under their port names, for
    // --port: each starts from what it holds and takes what the run left.
    Run run(const QList<MemoryConverter *> &converters, const QStringList &arguments,
            const QByteArray &input = {}) const
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("converters.json"));
        QJsonArray entries;
        for (const MemoryConverter *converter : converters)
            entries.append(converter->entry());
        QFile file(path);
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly)
            || file.write(QJsonDocument(QJsonObject{{"converters", entries}}).toJson()) < 0)
            qFatal("cannot write the converters file %s", qPrintable(path));
        file.close();

        CliProcess inMemory = *this;
        inMemory.program = QStringLiteral(MOVRANT_CLI_IN_MEMORY);
        inMemory.extraEnvironment.insert(QString::fromLatin1(memoryconverterfile::ENVIRONMENT_VARIABLE), path);
        const Run result = inMemory.run(arguments, input);

        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the converters file %s", qPrintable(path));
        const QJsonArray left = QJsonDocument::fromJson(file.readAll()).object().value("converters").toArray();
        for (int i = 0; i < converters.size(); ++i) {
            const QJsonObject after = left.at(i).toObject().value("after").toObject();
            // No "after": the process ended before it got there; the exit code says so.
            if (!after.isEmpty())
                converters.at(i)->takeAfter(after);
        }
        return result;
    }
};
