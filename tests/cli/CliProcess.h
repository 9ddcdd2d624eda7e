#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// movrant-cli (its path given by the build as MOVRANT_CLI) run as a process
// in a working directory, with the test hooks: every protocol wait scaled
// and the wall clock standing still at `clock`.
struct CliProcess {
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
        process.start(QStringLiteral(MOVRANT_CLI), arguments);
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
};
