#pragma once

#include "ConverterSim.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// A simulated converter that movrant-cli-in-memory serves under portName(),
// kept by the test between runs: each run starts the simulator from what
// this holds and puts back what the run left. Its state, its fault (also
// one a breakdown set) and an unplugged line carry from run to run, as on a
// simulator that keeps running; so do the frames and bootloader commands
// received until cleared. A breakdown and lost frames are for the next run
// only, and the flash starts empty every run (firmware(): the last run's).
class MemoryConverter {
public:
    explicit MemoryConverter(sim::SimOptions options = {});

    QString portName() const { return m_portName; }

    QJsonObject state() const { return m_state; }
    // Replaces the configuration as ConverterSim::loadState does.
    bool loadState(const QJsonObject &state, QString *error);

    void setFault(sim::Fault fault) { m_fault = fault; }
    void setBootloaderFault(sim::BootloaderFault fault) { m_bootloaderFault = fault; }
    void setBreakdown(sim::Breakdown breakdown) { m_breakdown = breakdown; }
    void loseFrames(quint8 id, const QByteArray &payloadStart, int count = 1);
    void unplug() { m_unplugged = true; }
    bool unplugged() const { return m_unplugged; }

    QList<QByteArray> receivedFrames() const { return m_receivedFrames; }
    void clearReceivedFrames() { m_receivedFrames.clear(); }
    QList<QByteArray> bootloaderCommands() const { return m_bootloaderCommands; }
    QByteArray firmware() const { return m_firmware; }
    bool inConsole() const { return m_inConsole; }
    bool inBootloader() const { return m_inBootloader; }

    // The entry of the converters file for the next run.
    QJsonObject entry() const;
    // Takes what a run left (the entry's "after"); the one-run knobs are spent.
    void takeAfter(const QJsonObject &after);

private:
    sim::SimOptions m_options;
    QString m_portName;
    QJsonObject m_state;
    sim::Fault m_fault = sim::Fault::None;
    sim::BootloaderFault m_bootloaderFault;
    sim::Breakdown m_breakdown;
    QJsonObject m_lostFrames;
    bool m_unplugged = false;
    QList<QByteArray> m_receivedFrames;
    QList<QByteArray> m_bootloaderCommands;
    QByteArray m_firmware;
    bool m_inConsole = false;
    bool m_inBootloader = false;
};
