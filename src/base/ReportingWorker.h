#pragma once

#include "base/UiText.h"
#include "base/WorkerThread.h"

// A worker that reports to a front end: the interface off and on again
// (luaEnabled: with the Lua console's controls), status texts in the source
// language, and progress. Declared once, so that a front end connects the
// reports of any worker the same way; connections must be queued (or direct
// to thread-safe code), as the worker emits them on its own thread.
class ReportingWorker : public WorkerThread {
    Q_OBJECT
public:
    explicit ReportingWorker(QObject *parent = nullptr)
        : WorkerThread(parent)
    {
        qRegisterMetaType<UiText>("UiText");
    }

signals:
    void enableGUI(bool enable, bool luaEnabled = false);
    void setStatusLabel(const UiText &text);
    void setProgress(int percent);
};
