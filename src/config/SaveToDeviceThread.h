#pragma once

#include "PreparedConfig.h"
#include "WriteOutcome.h"
#include "base/UiText.h"
#include "base/ReportingWorker.h"

#include <QString>
#include <QStringList>

class ConverterSession;

// Writes a prepared configuration block by block under the bus lock, then
// restarts the converter. A frame that is not acknowledged after every
// attempt means the converter (or the line) is gone: the write ends there,
// without a restart, names what was not written (run log, notWritten) and reports
// through saveFailed ("UART disconnected!" when the line is lost) with what
// it left. A line lost during the restart is reported the same way, every
// part written. Asked to stop, it ends like a failure before the next
// frame, without saveFailed. Never touches widgets.
class SaveToDeviceThread : public ReportingWorker {
    Q_OBJECT
public:
    SaveToDeviceThread(ConverterSession &session, PreparedConfig configuration, QObject *parent = nullptr);
    ~SaveToDeviceThread() override;

signals:
    // The write ended early for this reason, leaving the converter as the outcome says.
    void saveFailed(const UiText &reason, const WriteOutcome &outcome);
    // The write ended early (failed or stopped), without a restart,
    // leaving the converter as the outcome says. Emitted before saveFailed.
    void notWritten(const WriteOutcome &outcome);

protected:
    void work() override;

private:
    void reportNotWritten(const QString &why, const WriteOutcome &outcome);

    ConverterSession &m_session;
    const PreparedConfig m_configuration;
};
