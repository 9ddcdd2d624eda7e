#pragma once

#include "ConverterSim.h"
#include "link/SerialLine.h"
#include "link/Session.h"

#include <QJsonObject>

#include <memory>

// A simulated converter holding the given state, on the session's serial line.
struct SimOnLine {
    std::unique_ptr<sim::ConverterSim> converter;
    std::shared_ptr<SerialLine> line;

    bool start(const sim::SimOptions &options, const QJsonObject &state, QString *error)
    {
        converter = std::make_unique<sim::ConverterSim>(options);
        if (!converter->loadState(state, error) || !converter->start(error))
            return false;
        line = std::make_shared<SerialLine>();
        if (!line->open(converter->slavePath(), error))
            return false;
        session().setSerialLine(line);
        return true;
    }

    // The ids of the frames received so far, and of the blocks asked for by "Get frame".
    QList<int> frameIds() const { return idsAt(6, -1); }
    QList<int> blockReads() const { return idsAt(7, 8); }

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
