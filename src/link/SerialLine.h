#pragma once

#include "SerialLinePort.h"
#include "base/UiText.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class QThread;

// The serial line to the converter: 115200 baud, 8N1, no flow control. The
// port behind it is local (/dev/ttyUSB0, COM3) or on another machine, behind
// a serial server (rfc2217://HOST:PORT, tcp://HOST:PORT).
//
// Usable from any thread. The port itself lives in an I/O thread of its own;
// arriving bytes are collected into a buffer under a mutex, so "bytes waiting"
// and "read" are cheap and exact, and writes are handed to the I/O thread and
// finished before the call returns.
//
// A passing error of the port leaves the line usable, and a write that failed
// is dropped rather than sent late. Once the device or the connection is gone
// (an unplugged adapter, a closed connection), the line is lost: every later
// operation fails with that error's text until the line is closed.
class SerialLine {
public:
    // Makes the port a line runs on, on the line's I/O thread: events are
    // the line's own, parent lives on that thread. None, with the refusal,
    // when there can be no such port.
    using PortMaker = std::function<std::unique_ptr<SerialLinePort>(SerialLinePort::Events events, QObject *parent,
                                                                    UiText *refusal)>;

    SerialLine();
    ~SerialLine();
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    // On failure, the reason in words for the user (the port name in them).
    bool open(const QString &portName, UiText *failure);
    // The same, with the reason's source text.
    bool open(const QString &portName, QString *error);
    // Opens the port makePort makes (a transport of the caller's, such as an
    // in-memory converter), known by portName.
    bool open(const QString &portName, const PortMaker &makePort, UiText *failure);
    bool open(const QString &portName, const PortMaker &makePort, QString *error);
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
    void collectArrivedBytes(const QByteArray &bytes);
    void noteFailure(const QString &text);
    bool failed(QString *error) const;

    std::unique_ptr<QThread> m_ioThread;
    QObject *m_ioContext = nullptr;  // lives on the I/O thread; jobs run in its name
    std::unique_ptr<SerialLinePort> m_port;  // made, used and deleted on the I/O thread; none while closed
    std::atomic<bool> m_open{false};
    std::atomic<quint64> m_openId{0};

    mutable std::mutex m_lock;  // guards the fields below
    QByteArray m_arrived;
    QString m_failure;
    QString m_portName;

    std::mutex m_jobLock;  // hand-over of jobs to the I/O thread
    std::condition_variable m_jobDone;
};
