#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QSerialPort;
class QThread;

// The serial line to the converter: 115200 baud, 8N1, no flow control.
//
// Usable from any thread. The port itself lives in an I/O thread of its own;
// arriving bytes are collected into a buffer under a mutex, so "bytes waiting"
// and "read" are cheap and exact, and writes are handed to the I/O thread and
// finished before the call returns.
//
// An error of the port counts only as long as it lasts: while the device is
// still there (another program held the port for a moment, a read came back
// empty, a write timed out) the line stays usable, and a write that failed is
// dropped rather than sent late. Once the device is gone (an unplugged
// adapter), the line is lost: every later operation fails with that error's
// text until the line is closed.
class SerialLine {
public:
    SerialLine();
    ~SerialLine();
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    bool open(const QString &portName, QString *error);
    void close();
    bool isOpen() const;
    // Open, but the device behind it is gone.
    bool isLost() const;
    QString portName() const;
    // Differs for every successful open of any line, so that what one
    // connection leaves behind is not taken for the next one's.
    quint64 openId() const;

    bool write(const QByteArray &bytes, QString *error);
    // Number of bytes arrived and not read yet; -1 when the line has failed.
    qint64 bytesWaiting(QString *error) const;
    // Takes up to maxBytes of the arrived bytes.
    bool read(qint64 maxBytes, QByteArray *bytes, QString *error);
    // Drops everything arrived and everything not yet sent.
    bool discardBuffers(QString *error);

private:
    // Runs job on the I/O thread and returns when it is done.
    void runOnIoThread(const std::function<void()> &job);
    void collectArrivedBytes();
    // On the I/O thread, for an error the port reports.
    void handlePortError(const QString &text);
    bool deviceGone() const;
    void noteFailure(const QString &text);
    bool failed(QString *error) const;

    std::unique_ptr<QThread> m_ioThread;
    QObject *m_ioContext = nullptr;  // lives on the I/O thread; jobs run in its name
    QSerialPort *m_port = nullptr;  // owned by and used only on the I/O thread
    std::atomic<bool> m_open{false};
    std::atomic<quint64> m_openId{0};

    mutable std::mutex m_lock;  // guards the fields below
    QByteArray m_arrived;
    QString m_failure;
    QString m_portName;

    std::mutex m_jobLock;  // hand-over of jobs to the I/O thread
    std::condition_variable m_jobDone;
};
