#pragma once

#include "base/UiText.h"
#include "base/ReportingWorker.h"

#include <QByteArray>
#include <QString>

class ConverterSession;

// Reads a file whole under the bus lock: a script as text in the system's
// 8-bit encoding with LF line ends, or a firmware file as bytes. The result
// signal of the mode comes only when the file was read; the interface is
// enabled again and the lock let go on every path. Never touches widgets.
class LoadFromFileThread : public ReportingWorker {
    Q_OBJECT
public:
    enum class Mode { Text, Binary };

    LoadFromFileThread(ConverterSession &session, QString fileName, Mode mode = Mode::Text, QObject *parent = nullptr);
    ~LoadFromFileThread() override;

signals:
    void loadFromFile(const QString &text);
    void loadFromFileByteArray(const QByteArray &bytes);

protected:
    void work() override;

private:
    ConverterSession &m_session;
    const QString m_fileName;
    const Mode m_mode;
};
