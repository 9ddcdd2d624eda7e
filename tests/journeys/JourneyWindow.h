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
// would have it: what the journeys start from and look at. The converter is
// on a pseudo-terminal, opened as a local port, so that the journeys go the
// real path. The stand-in compiler serves as the window's Lua cross compiler.
struct JourneyWindow {
    static constexpr quint8 PING_ID = 0xFF;
    static constexpr quint8 RESET_ID = 0xFE;

    std::unique_ptr<GuiTestEnvironment> env;
    std::unique_ptr<StandInCompiler> compiler;
    std::unique_ptr<sim::ConverterSim> converter;
    std::unique_ptr<ConfigGuiApp> w;

    void setUp()
    {
        env = std::make_unique<GuiTestEnvironment>(0.5);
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

    bool start(const QJsonObject &state)
    {
        converter = std::make_unique<sim::ConverterSim>();
        QString error;
        if (!converter->loadState(state, &error) || !converter->start(&error)) {
            qWarning("simulator: %s", qPrintable(error));
            return false;
        }
        w = std::make_unique<ConfigGuiApp>();
        w->cbSerial->setCurrentText(converter->slavePath());
        return true;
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
