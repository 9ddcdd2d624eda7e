#pragma once

#include "base/ReportingWorker.h"

#include <QByteArray>

class ConverterSession;

// Reads the converter's identity alone (DEVADDR, DEVEUI, session keys: the
// eleven short reads of a load's first section), for a connect that loads
// no configuration: the window then shows the converter that is connected.
// Emits identityRead with the bytes that arrived (possibly fewer than all)
// unless the line was lost or a stop was asked for. Never touches widgets.
class IdentityReadThread : public ReportingWorker {
    Q_OBJECT
public:
    explicit IdentityReadThread(ConverterSession &session, QObject *parent = nullptr);
    ~IdentityReadThread() override;

signals:
    void identityRead(const QByteArray &identity);

protected:
    void work() override;

private:
    ConverterSession &m_session;
};
