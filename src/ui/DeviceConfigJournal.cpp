// The journal's records of the window's loads and writes. A record is
// filled on the worker's own thread, from its signals in the order it sends
// them, and handed to the GUI thread as a copy once the worker has ended.
#include "ControlValues.h"
#include "DeviceConfigArea.h"
#include "ConnectionArea.h"
#include "config/LoadFromDeviceThread.h"
#include "config/SaveToDeviceThread.h"
#include "files/ConfigDocument.h"
#include "link/SerialLine.h"
#include "link/Session.h"

#include <memory>

namespace {

QString portName()
{
    // The shared pointer is held for the whole read, so the line object cannot go away between the
    // test and the call. Without a line the port name is empty.
    const std::shared_ptr<SerialLine> line = session().serialLine();
    return line ? line->portName() : QString();
}

QString resultOf(const WorkerThread &worker, const JournalRecord &record)
{
    // The stop is tested first: a worker that was asked to end counts as STOPPED even if it also
    // reported a reason. Only without a stop does an empty reason mean OK.
    if (worker.isStopRequested())
        return journalresult::STOPPED;
    return record.reason.isEmpty() ? journalresult::OK : journalresult::FAILED;
}

} // namespace

void DeviceConfigArea::journalLoad(LoadFromDeviceThread *reader)
{
    // Shared, because the slots below fill the record long after this call has returned.
    auto record = std::make_shared<JournalRecord>(newJournalRecord(journalfrontend::WINDOW, journalop::LOAD));
    record->port = portName();
    auto snapshot = std::make_shared<LoadedSnapshot>();
    snapshot->modeWord = m_connection.connectedTo();
    snapshot->isNBIoT = session().isNBIoT.load();
    // Direct, so that the slot has run before the worker goes on to its next signal. A queued slot
    // could still be pending when the record is completed.
    connect(reader, &LoadFromDeviceThread::setDeviceInfo, reader,
            [snapshot](const QByteArray &identity) { snapshot->identity = identity; }, Qt::DirectConnection);
    connect(reader, &LoadFromDeviceThread::setLoadedDeviceInfo, reader,
            [snapshot](const DeviceInfo &info) { snapshot->info = info; }, Qt::DirectConnection);
    connect(reader, &LoadFromDeviceThread::loadFailed, reader,
            [record](const UiText &reason) { record->reason = reason.source(); }, Qt::DirectConnection);
    // The snapshot is described only at the end, as it gets its identity and info while the load
    // runs.
    journalAtEnd(reader, record, [snapshot](JournalRecord &done) { describeConverter(done, *snapshot); });
}

void DeviceConfigArea::journalWrite(SaveToDeviceThread *writer, const QString &backupPath)
{
    auto record = std::make_shared<JournalRecord>(newJournalRecord(journalfrontend::WINDOW, journalop::WRITE));
    record->port = portName();
    record->backupFile = backupPath;
    // A write reads no identity of its own here, so the converter is described from the last load,
    // if there was one.
    if (m_loaded)
        describeConverter(*record, *m_loaded);
    const std::optional<nlohmann::json> document =
        buildConfigDocument(controlvalues::configValues(m_ui, m_connection.connectedTo()), session().isNBIoT.load());
    if (document)
        record->configSha256 = configDocumentSha256(*document);
    connect(writer, &SaveToDeviceThread::saveFailed, writer,
            [record](const UiText &reason) { record->reason = reason.source(); }, Qt::DirectConnection);
    // Unacknowledged blocks turn the result into FAILED by giving a reason: blocks A and B give
    // "Not acknowledged by the device: A, B".
    connect(writer, &SaveToDeviceThread::finishedWithUnacknowledged, writer, [record](const QStringList &names) {
        record->reason = QStringLiteral("Not acknowledged by the device: ") + names.join(QStringLiteral(", "));
    }, Qt::DirectConnection);
    journalAtEnd(writer, record, [](JournalRecord &) {});
}

void DeviceConfigArea::journalAtEnd(WorkerThread *worker, const std::shared_ptr<JournalRecord> &record,
                                    const std::function<void(JournalRecord &)> &complete)
{
    // The order matters: complete fills in what the worker gathered, then the result is drawn from
    // the final reason, and only then is the record copied.
    connect(worker, &WorkerThread::workEnded, worker, [this, worker, record, complete] {
        complete(*record);
        record->result = resultOf(*worker, *record);
        record->firmwareBuild = session().fwBuild();
        // The copy is taken on the worker's thread, so the queued call touches neither the worker
        // nor the shared record, both of which may be gone by then.
        QMetaObject::invokeMethod(this, [this, done = *record] { emit journalRecordReady(done); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}
