#pragma once

#include "PreparedConfig.h"
#include "base/UiText.h"
#include "base/ReportingWorker.h"

#include <QString>
#include <QStringList>

class ConverterSession;

// Writes a prepared configuration block by block under the bus lock, then
// restarts the converter. A frame that is not acknowledged after every
// attempt means the converter (or the line) is gone: the write ends there,
// without a restart, names in the run log what was not written and reports
// through saveFailed ("UART disconnected!" when the line is lost). Asked to
// stop, it ends the same way before the next frame, without saveFailed.
// Never touches widgets.
class SaveToDeviceThread : public ReportingWorker {
    Q_OBJECT
public:
    SaveToDeviceThread(ConverterSession &session, PreparedConfig configuration, QObject *parent = nullptr);
    ~SaveToDeviceThread() override;

signals:
    // The write ended early, without a restart, for this reason.
    void saveFailed(const UiText &reason);

protected:
    void work() override;

private:
    void reportNotWritten(const QString &why, const QList<BlockWrite> &notWritten);

    ConverterSession &m_session;
    const PreparedConfig m_configuration;
};
