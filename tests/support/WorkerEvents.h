#pragma once

#include "base/UiText.h"

#include <QList>
#include <QObject>
#include <QStringList>

// Records the signals every worker shares (enableGUI, setStatusLabel,
// setProgress) as text lines, in the order the window would get them. The
// connections are direct, so the record is complete once the worker has
// finished; read it only then.
struct WorkerEvents {
    QStringList events;
    QList<int> progress;

    template <typename Worker>
    void watch(Worker *worker)
    {
        QObject::connect(worker, &Worker::enableGUI, worker, [this](bool on) {
            events << QStringLiteral("enable %1").arg(on);
        }, Qt::DirectConnection);
        QObject::connect(worker, &Worker::setStatusLabel, worker, [this](const UiText &text) {
            events << QStringLiteral("status ") + text.source();
        }, Qt::DirectConnection);
        QObject::connect(worker, &Worker::setProgress, worker, [this](int percent) {
            events << QStringLiteral("progress %1").arg(percent);
            progress << percent;
        }, Qt::DirectConnection);
    }
};
