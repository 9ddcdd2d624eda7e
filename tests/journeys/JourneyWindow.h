#pragma once

#include "GuiTestEnvironment.h"
#include "ConverterSim.h"
#include "SampleStates.h"
#include "StandInCompiler.h"
#include "ui/LuaUpload.h"

#include <QJsonObject>
#include <QTest>

#include <memory>

// A window connected to a simulated converter of one mode, as a technician
// would have it: what the journeys start from and look at. The stand-in
// compiler serves as the window's Lua cross compiler.
struct JourneyWindow {
    static constexpr quint8 PING_ID = 0xFF;
    static constexpr quint8 RESET_ID = 0xFE;

    // How the window reaches its converters: a line in memory, or the
    // converter on a pseudo-terminal opened as a local port, the real path.
    enum class Line { InMemory, PseudoTerminal };

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<StandInCompiler> compiler;
    std::shared_ptr<sim::ConverterSim> converter;
    std::unique_ptr<ConfigGuiApp> w;
    Line line = Line::PseudoTerminal;

    void setUp()
    {
        compiler = std::make_unique<StandInCompiler>(QStringLiteral(LUAC_STAND_IN));
        LuaUpload::setCompilerForTests(compiler->setup());
    }
    void tearDown()
    {
        w.reset();
        converter.reset();
        LuaUpload::setCompilerForTests(std::nullopt);
        compiler.reset();
        env.reset();
    }

    // Modes whose converters run only a Lua script.
    static bool luaOnly(const QString &mode)
    {
        return mode == QLatin1String("S0") || mode == QLatin1String("DALI") || mode == QLatin1String("WMBUS");
    }

    // The window with its port box on a converter holding state, on `through`.
    bool start(const QJsonObject &state, Line through = Line::PseudoTerminal)
    {
        line = through;
        // In memory an answer is in the buffer when its wait ends, so the
        // waits may be short; a pseudo-terminal's answers need the time to
        // come through on a busy machine.
        env = std::make_unique<GuiTestEnvironment>(line == Line::InMemory ? 0.1 : 0.5);
        QString port;
        converter = startConverter(state, &port);
        if (!converter)
            return false;
        w = std::make_unique<ConfigGuiApp>();
        w->cbSerial->setCurrentText(port);
        return true;
    }

    // A further converter holding state, on the window's line, and the name
    // for the port box that reaches it; null when it did not start.
    std::shared_ptr<sim::ConverterSim> startConverter(const QJsonObject &state, QString *port)
    {
        auto started = std::make_shared<sim::ConverterSim>();
        QString error;
        const bool running = started->loadState(state, &error)
            && (line == Line::InMemory ? started->startInMemory(&error) : started->start(&error));
        if (!running) {
            qWarning("simulator: %s", qPrintable(error));
            return nullptr;
        }
        *port = line == Line::InMemory ? env->portFor(started) : started->slavePath();
        return started;
    }

    // The window has loaded `count` times and given the interface back.
    bool waitForLoads(int count) const
    {
        return QTest::qWaitFor([&] { return env->loads() >= count && w->pbLoadDevice->isEnabled(); }, 30000);
    }
    bool connectAndLoad() const
    {
        w->pbConnect->click();
        return waitForLoads(1);
    }

    QSpinBox *period() const { return w->converterSession().isNBIoT.load() ? w->sbNBIOTTiming : w->sbTiming; }

    // What the controls show of the configuration a write would store.
    QStringList configurationShown() const
    {
        QStringList values{w->cbUseLua->currentText(), period()->text(), w->teLuaCode->toPlainText()};
        if (w->converterSession().isNBIoT.load())
            values << w->leNBIOTIPAddress->text() << w->leNBIOTPort->text() << w->cbNBIOTProtocol->currentText();
        else
            values << w->cbLORAPower->currentText() << w->cbLORADataRate->currentText();
        if (w->converterSession().useOnlyLua.load())
            return values;
        values << w->cbBaudrate->currentText() << w->cbParity->currentText() << w->sbTimeout->text();
        for (int row = 0; row < w->twRequests->rowCount(); ++row)
            values << w->twRequests->item(row, 0)->text();
        for (int row = 0; row < w->twResponses->rowCount(); ++row)
            values << w->twResponses->item(row, 1)->text() + QLatin1Char('/') + w->twResponses->item(row, 2)->text();
        return values;
    }

    // What the converter stores, its clock aside.
    QJsonObject stored() const
    {
        QJsonObject state = converter->state();
        state.remove(QStringLiteral("time"));
        return state;
    }

    // Ids of the frames received from `first` on, the monitor's pings left out.
    QList<int> frameIdsFrom(int first) const
    {
        QList<int> ids;
        for (const QByteArray &frame : converter->receivedFrames().mid(first)) {
            const auto id = static_cast<quint8>(frame.at(6));
            if (id != PING_ID)
                ids << id;
        }
        return ids;
    }
};
