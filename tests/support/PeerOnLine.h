#pragma once

#include "MemoryLinePort.h"
#include "MemoryPeer.h"
#include "PtyPeer.h"
#include "link/ConverterSession.h"
#include "link/SerialLine.h"

#include <memory>

// A scripted peer on a session's serial line, opened through the real
// SerialLine as in the field.
struct PeerOnLine {
    std::unique_ptr<PtyPeer> peer = std::make_unique<PtyPeer>();
    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();

    bool start(ConverterSession &session, QString *error)
    {
        if (!peer->start(error) || !line->open(peer->slavePath(), error))
            return false;
        session.setSerialLine(line);
        return true;
    }
};

// The same on an in-memory serial line, for the exchanges themselves.
struct PeerInMemory {
    std::shared_ptr<MemoryPeer> peer = std::make_shared<MemoryPeer>();
    std::shared_ptr<SerialLine> line = std::make_shared<SerialLine>();

    bool start(ConverterSession &session, QString *error)
    {
        if (!line->open(QStringLiteral("memory:peer"), MemoryLinePort::maker(peer), error))
            return false;
        session.setSerialLine(line);
        return true;
    }
};
