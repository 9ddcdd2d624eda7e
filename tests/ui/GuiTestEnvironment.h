#pragma once

#include "TestLog.h"
#include "base/Modules.h"
#include "link/FrameCatalogue.h"
#include "base/ProtocolTiming.h"
#include "link/ConverterSession.h"
#include "ui/ConfigGuiApp.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

// One GUI test's surroundings: a temporary working directory with the run
// log opened there and the tool's settings kept there, the start-up session
// state, shortened protocol waits, message boxes recorded instead of shown,
// and the build tree's modules.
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
};
