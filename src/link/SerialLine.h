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
// (an unplugged adapter, a closed connection, a peer that floods it), the
// line is lost: every later operation fails with that error's text until the
// line is closed.
//
// The line keeps at most linelimits::BUFFER_BYTES unread; what arrives
// beyond is dropped, and the next read says how much in the run log. One
// device is open on one line of the process at a time, whatever its name
// (PortClaims.h).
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
    // in-memory converter), known by portName. Such a port is the caller's
    // to keep to one line: it claims no device.
    bool open(const QString &portName, const PortMaker &makePort, UiText *failure);
    bool open(const QString &portName, const PortMaker &makePort, QString *error);
    void close();
    bool isOpen() const;
    // Open, but the device behind it is gone.
    bool isLost() const;
    // What the user is told about the loss when the port knew more than
    // that it is gone (a flood, a serial server's refusal); empty otherwise.
    UiText lossTold() const;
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

    // Returns once bytes are waiting, the line has failed or been closed,
    // wake() was called, or `timeoutMs` passed: a worker with nothing to do
    // sleeps here instead of polling.
    void waitForArrival(int timeoutMs) const;
    // Ends a waitForArrival() under way, or the next one.
    void wake();

private:
    // claim: the device the line is to hold while open; none for a caller's port.
    bool openClaiming(const QString &portName, const QString &claim, const PortMaker &makePort, UiText *failure);
    // Runs job on the I/O thread and returns when it is done.
    void runOnIoThread(const std::function<void()> &job);
    void collectArrivedBytes(const QByteArray &bytes);
    void noteFailure(const QString &text, const UiText &told = {});
    // Writes the run-log line for bytes dropped since the last one.
    void reportDropped();
    bool failed(QString *error) const;

    std::unique_ptr<QThread> m_ioThread;
    QObject *m_ioContext = nullptr;  // lives on the I/O thread; jobs run in its name
    std::unique_ptr<SerialLinePort> m_port;  // made, used and deleted on the I/O thread; none while closed
    std::atomic<bool> m_open{false};
    std::atomic<quint64> m_openId{0};
    QString m_claim;  // the device this line holds while open (PortClaims.h)

    mutable std::mutex m_lock;  // guards the fields below
    mutable std::condition_variable m_arrival;
    mutable bool m_woken = false;
    QByteArray m_arrived;
    qint64 m_dropped = 0;  // arrived beyond the buffer since the last report
    QString m_failure;
    UiText m_told;
    QString m_portName;

    std::mutex m_jobLock;  // hand-over of jobs to the I/O thread
    std::condition_variable m_jobDone;
};
