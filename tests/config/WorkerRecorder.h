#pragma once

#include "config/DeviceInfo.h"
#include "config/LoadFromDeviceThread.h"
#include "config/SaveToDeviceThread.h"
#include "WorkerEvents.h"

#include <QStringList>

#include <optional>

// Records a worker's signals as text lines, in the order the window would
// get them, plus the values of the result signals. The connections are
// direct, so the recording is complete once the worker has finished.
struct WorkerRecorder : WorkerEvents {
    using WorkerEvents::watch;
    std::optional<QByteArray> identity;
    std::optional<DeviceInfo> info;
    std::optional<QString> failure;
    std::optional<WriteOutcome> outcome;  // of a write that ended early

    void watch(LoadFromDeviceThread *reader)
    {
        WorkerEvents::watch(reader);
        QObject::connect(reader, &LoadFromDeviceThread::setDeviceInfo, reader, [this](const QByteArray &bytes) {
            events << QStringLiteral("identity %1 bytes").arg(bytes.size());
            identity = bytes;
        }, Qt::DirectConnection);
        QObject::connect(reader, &LoadFromDeviceThread::setLoadedDeviceInfo, reader, [this](const DeviceInfo &loaded) {
            events << QStringLiteral("snapshot");
            info = loaded;
        }, Qt::DirectConnection);
        watchFailure(reader, &LoadFromDeviceThread::loadFailed);
    }

    void watch(SaveToDeviceThread *writer)
    {
        WorkerEvents::watch(writer);
        QObject::connect(writer, &SaveToDeviceThread::saveFailed, writer,
                         [this](const UiText &reason, const WriteOutcome &left) {
            events << QStringLiteral("failed ") + reason.source();
            failure = reason.source();
            outcome = left;
        }, Qt::DirectConnection);
    }

private:
    template <typename Worker>
    void watchFailure(Worker *worker, void (Worker::*signal)(const UiText &))
    {
        QObject::connect(worker, signal, worker, [this](const UiText &reason) {
            events << QStringLiteral("failed ") + reason.source();
            failure = reason.source();
        }, Qt::DirectConnection);
    }
};
