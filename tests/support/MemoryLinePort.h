#pragma once

#include "LineEnd.h"
#include "link/SerialLine.h"
#include "link/SerialLinePort.h"

#include <QTimer>

#include <memory>

// A serial port in memory, with a simulated converter (or a scripted peer)
// as its far end. What the tool writes goes to the far end within the write,
// and what the far end answers at once is in the line's buffer when the
// write returns, so the answer wait never races the machine's scheduler.
// Later bytes are collected on the line's I/O thread when they come due.
class MemoryLinePort : public SerialLinePort {
public:
    MemoryLinePort(std::shared_ptr<sim::LineEnd> end, Events events);
    ~MemoryLinePort() override;

    bool open(UiText *failure) override;
    bool write(const QByteArray &bytes, QString *problem) override;
    // Nothing waits between the ends: every byte is handed on as it comes.
    void discard() override {}

    // How a SerialLine opens such a port on end.
    static SerialLine::PortMaker maker(std::shared_ptr<sim::LineEnd> end);

private:
    void serve(const QByteArray &written);
    bool gone(QString *problem) const;

    std::shared_ptr<sim::LineEnd> m_end;
    Events m_events;
    QTimer m_next;  // the far end's next event
    bool m_lost = false;
};
