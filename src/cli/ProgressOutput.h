#pragma once

#include "base/OperationProgress.h"
#include "base/ReportingWorker.h"
#include "base/UiText.h"

#include <QObject>
#include <QString>

// Progress and status of the running command on standard error: one bar
// from 0 to 100 for the whole command, whose steps (connect, load, write...)
// each restart their workers' own progress (OperationProgress), with the
// step's status and, past five seconds, the time left; redrawn in place on a
// terminal, plain "NN%" lines otherwise, nothing when quiet. For one port of
// several served at once, lines that start with the port, progress in steps
// of ten. After Ctrl-C the bar stays where it was: what the stopping workers
// still report is not shown. Lives on the thread that runs the command;
// workers reach it through queued signals.
class ProgressOutput : public QObject {
    Q_OBJECT
public:
    explicit ProgressOutput(bool quiet, const QString &port = QString(), QObject *parent = nullptr);

    // The command's steps, from now on; a command that names none has one.
    void begin(const QList<OperationProgress::Step> &steps);
    // The command goes on with the step of that key.
    void enter(const QString &key);
    void setProgress(int percent);
    void setStatus(const UiText &text);
    // Ends a bar drawn in place, so that the next output starts on a line of its own.
    void endLine();
    // The command is done: the bar at 100, then its closing line, what was
    // done followed by the command's duration ("flash: 249,856 bytes in " gives
    // "flash: 249,856 bytes in 24.9 s").
    void finish(const QString &whatWasDone);

    // Connects a worker's setProgress and setStatusLabel signals.
    void watch(ReportingWorker &worker)
    {
        connect(&worker, &ReportingWorker::setProgress, this, &ProgressOutput::setProgress);
        connect(&worker, &ReportingWorker::setStatusLabel, this, &ProgressOutput::setStatus);
    }

private:
    bool frozen() const;
    void show();
    void draw();
    void writeLine(const QString &text);

    const bool m_quiet;
    const QString m_port;
    const bool m_terminal;
    OperationProgress m_operation;
    int m_shownPercent = -1;
    QString m_shownStatus;
    bool m_barShown = false;
};
