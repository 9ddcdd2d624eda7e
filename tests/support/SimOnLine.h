#pragma once

#include "ConverterSim.h"
#include "link/ConverterSession.h"
#include "link/SerialLine.h"

#include <QJsonObject>

#include <memory>

// A simulated converter holding the given state, on a session's serial line.
struct SimOnLine {
    std::unique_ptr<sim::ConverterSim> converter;
    std::shared_ptr<SerialLine> line;

    bool start(ConverterSession &session, const sim::SimOptions &options, const QJsonObject &state, QString *error)
    {
        converter = std::make_unique<sim::ConverterSim>(options);
        if (!converter->loadState(state, error) || !converter->start(error))
            return false;
        line = std::make_shared<SerialLine>();
        if (!line->open(converter->slavePath(), error))
            return false;
        session.setSerialLine(line);
        return true;
    }

    // The ids of the frames received so far, and of the blocks asked for by "Get frame".
    QList<int> frameIds() const { return idsAt(6, -1); }
    QList<int> blockReads() const { return idsAt(7, 8); }

    // The frame ids as the tool meant to send them: a frame repeating the one
    // before byte for byte is a retry after an answer that came too late (a
    // busy machine), except the restart frame, which is sent several times on
    // purpose. For tests about order rather than about retries.
    QList<int> frameIdsWithoutRetries() const
    {
        constexpr int restartFrameId = 254;
        QList<int> ids;
        QByteArray previous;
        for (const QByteArray &frame : converter->receivedFrames()) {
            const int id = static_cast<quint8>(frame.at(6));
            if (frame != previous || id == restartFrameId)
                ids << id;
            previous = frame;
        }
        return ids;
    }

private:
    QList<int> idsAt(int position, int onlyFrameId) const
    {
        QList<int> ids;
        for (const QByteArray &frame : converter->receivedFrames()) {
            if (onlyFrameId < 0 || static_cast<quint8>(frame.at(6)) == onlyFrameId)
                ids << static_cast<quint8>(frame.at(position));
        }
        return ids;
    }
};
