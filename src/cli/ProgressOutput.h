#pragma once

#include "base/ReportingWorker.h"
#include "base/UiText.h"

#include <QObject>
#include <QString>

// Progress and status of the running operation on standard error: a bar
// redrawn in place on a terminal, plain "NN%" lines otherwise, nothing when
// quiet. Lives on the main thread; workers reach it through queued signals.
class ProgressOutput : public QObject {
    Q_OBJECT
public:
    explicit ProgressOutput(bool quiet, QObject *parent = nullptr);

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

    const bool m_quiet;
    const bool m_terminal;
    int m_percent = -1;
    QString m_status;
    bool m_barShown = false;
};
