#pragma once

#include "base/WorkerThread.h"

#include <QByteArray>

class ConverterSession;

// Writes the Lua status once under the bus lock, its acknowledgement not
// looked at: the write-back that clears the converter's error flag after a
// load, off the GUI thread. It never disabled the interface, so it leaves it be.
class LuaStatusWriteThread : public WorkerThread {
    Q_OBJECT
public:
    LuaStatusWriteThread(ConverterSession &session, QByteArray status, QObject *parent = nullptr);
    ~LuaStatusWriteThread() override;

protected:
    void work() override;

private:
    ConverterSession &m_session;
    const QByteArray m_status;
};
