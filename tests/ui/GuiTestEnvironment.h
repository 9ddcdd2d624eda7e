#pragma once

#include "MemoryLinePort.h"
#include "TestLog.h"
#include "base/Modules.h"
#include "link/FrameCatalogue.h"
#include "base/ProtocolTiming.h"
#include "link/ConverterSession.h"
#include "ui/ConfigGuiApp.h"
#include "ui/ConnectionArea.h"

#include <QDir>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// One GUI test's surroundings: a temporary working directory with the run
// log opened there and the tool's settings kept there, the start-up session
// state, shortened protocol waits, message boxes recorded instead of shown,
// the build tree's modules, and in-memory converters behind port names.
class GuiTestEnvironment {
public:
    struct Message {
        ConfigGuiApp::MessageKind kind;
        QString text;
        QString infoText;
    };

    explicit GuiTestEnvironment(double timingScale = 0.25)
        : m_previousDir(QDir::currentPath())
    {
        QDir::setCurrent(m_workDir.path());
        // The tool's settings (recent ports, application key) of this test only.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_workDir.path());
        log = std::make_unique<TestLog>();
        timing::setTimingScaleForTests(timingScale);
        useModulesFrom(QStringLiteral(MOVRANT_MODULE_DIR));
        ConfigGuiApp::setMessageBoxHookForTests(
            [this](ConfigGuiApp::MessageKind kind, const QString &text, const QString &infoText) {
                messages.append({kind, text, infoText});
            });
        // Questions with several answers get the replies queued, else their first answer.
        WindowServices::setChoiceHookForTests([this](const WindowServices::Choice &choice) {
            questions.append(choice);
            return replies.isEmpty() ? WindowServices::Reply{0, false} : replies.takeFirst();
        });
    }
    ~GuiTestEnvironment()
    {
        ConverterConnection::setPortMakerHookForTests({});
        WindowServices::setChoiceHookForTests({});
        ConfigGuiApp::setMessageBoxHookForTests({});
        timing::setTimingScaleForTests(1.0);
        log.reset();
        QDir::setCurrent(m_previousDir);
    }
    GuiTestEnvironment(const GuiTestEnvironment &) = delete;
    GuiTestEnvironment &operator=(const GuiTestEnvironment &) = delete;

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message &m : messages)
            texts << m.text;
        return texts;
    }

    // Every message with its detail, for a failure that says which came.
    QString messagesShown() const
    {
        QStringList shown;
        for (const Message &m : messages)
            shown << m.text + QStringLiteral(" (") + m.infoText + QLatin1Char(')');
        return shown.join(QStringLiteral(" | "));
    }

    // The name to type into the window's port box for a line to converter
    // (a simulated converter started in memory): Connect then opens an
    // in-memory port to it instead of a device.
    QString portFor(const std::shared_ptr<sim::LineEnd> &converter)
    {
        const QString name = QStringLiteral("memory:converter-%1").arg(m_memoryPorts.size() + 1);
        m_memoryPorts.insert(name, converter);
        ConverterConnection::setPortMakerHookForTests([this](const QString &portName) {
            const std::shared_ptr<sim::LineEnd> end = m_memoryPorts.value(portName).lock();
            return end ? MemoryLinePort::maker(end) : SerialLine::PortMaker();
        });
        return name;
    }

    // The loads from a converter finished so far: the run log has a line for each.
    int loads() const
    {
        static const QRegularExpression loaded(QStringLiteral("^Loaded device info: "));
        return log->lines().filter(loaded).size();
    }

    std::unique_ptr<TestLog> log;
    QList<Message> messages;
    QList<WindowServices::Choice> questions;
    QList<WindowServices::Reply> replies;

private:
    QString m_previousDir;
    QTemporaryDir m_workDir;
    QMap<QString, std::weak_ptr<sim::LineEnd>> m_memoryPorts;
};
