#pragma once

#include "base/ReportingWorker.h"
#include "base/UiText.h"

#include <QObject>
#include <QString>

// Progress and status of the running operation on standard error: a bar
// redrawn in place on a terminal, plain "NN%" lines otherwise, nothing when
// quiet. For one port of several served at once, lines that start with the
// port, progress in steps of ten. Lives on the thread that runs the command;
// workers reach it through queued signals.
class ProgressOutput : public QObject {
    Q_OBJECT
public:
    explicit ProgressOutput(bool quiet, const QString &port = QString(), QObject *parent = nullptr);

    void setProgress(int percent);
    void setStatus(const UiText &text);
    // Ends a bar drawn in place, so that the next output starts on a line of its own.
    void endLine();

    // Connects a worker's setProgress and setStatusLabel signals.
    void watch(ReportingWorker &worker)
    {
        connect(&worker, &ReportingWorker::setProgress, this, &ProgressOutput::setProgress);
        connect(&worker, &ReportingWorker::setStatusLabel, this, &ProgressOutput::setStatus);
    }

private:
    void draw();

    void writeLine(const QString &text);

    const bool m_quiet;
    const QString m_port;
    const bool m_terminal;
    int m_percent = -1;
    QString m_status;
    bool m_barShown = false;
};
