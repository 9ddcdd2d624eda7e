#pragma once

#include "ConverterSim.h"
#include "MemoryLinePort.h"
#include "link/ConverterSession.h"
#include "link/SerialLine.h"

#include <QJsonObject>

#include <memory>

// The frames as the tool meant to send them: a frame repeating the one
// before byte for byte is a retry after an answer that came too late (a busy
// machine), except the restart frame, which is sent several times on
// purpose. For tests about order and counts rather than about retries.
inline QList<QByteArray> withoutRetries(const QList<QByteArray> &received)
{
    constexpr int restartFrameId = 254;
    QList<QByteArray> frames;
    QByteArray previous;
    for (const QByteArray &frame : received) {
        if (frame != previous || static_cast<quint8>(frame.at(6)) == restartFrameId)
            frames << frame;
        previous = frame;
    }
    return frames;
}

// A simulated converter holding the given state, on a session's serial line
// through a pseudo-terminal.
struct SimOnLine {
    std::shared_ptr<sim::ConverterSim> converter;  // shared with an in-memory line
    std::shared_ptr<SerialLine> line;

    bool start(ConverterSession &session, const sim::SimOptions &options, const QJsonObject &state, QString *error)
    {
        converter = std::make_shared<sim::ConverterSim>(options);
        if (!converter->loadState(state, error) || !converter->start(error))
            return false;
        line = std::make_shared<SerialLine>();
        if (!line->open(converter->slavePath(), error))
            return false;
        session.setSerialLine(line);
        return true;
    }

    // The ids of the frames received so far, and of the blocks asked for by "Get frame".
    QList<int> frameIds() const { return idsAt(converter->receivedFrames(), 6, -1); }
    QList<int> blockReads() const { return idsAt(converter->receivedFrames(), 7, 8); }

    QList<QByteArray> framesWithoutRetries() const { return withoutRetries(converter->receivedFrames()); }
    QList<int> frameIdsWithoutRetries() const { return idsAt(framesWithoutRetries(), 6, -1); }
    QList<int> blockReadsWithoutRetries() const { return idsAt(framesWithoutRetries(), 7, 8); }

private:
    static QList<int> idsAt(const QList<QByteArray> &frames, int position, int onlyFrameId)
    {
        QList<int> ids;
        for (const QByteArray &frame : frames) {
            if (onlyFrameId < 0 || static_cast<quint8>(frame.at(6)) == onlyFrameId)
                ids << static_cast<quint8>(frame.at(position));
        }
        return ids;
    }
};

// The same on an in-memory serial line: for the protocol and the workers,
// whose answers then never depend on how fast the machine schedules a
// simulator's thread. The pseudo-terminal stays for the local port itself.
struct SimInMemory : SimOnLine {
    bool start(ConverterSession &session, const sim::SimOptions &options, const QJsonObject &state, QString *error)
    {
        converter = std::make_shared<sim::ConverterSim>(options);
        if (!converter->loadState(state, error) || !converter->startInMemory(error))
            return false;
        line = std::make_shared<SerialLine>();
        if (!line->open(QStringLiteral("memory:converter-sim"), MemoryLinePort::maker(converter), error))
            return false;
        session.setSerialLine(line);
        return true;
    }
};
