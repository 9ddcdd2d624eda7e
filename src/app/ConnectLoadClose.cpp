#include "ConnectLoadClose.h"

#include "base/RunLog.h"
#include "ui/ConfigGuiApp.h"

bool ConnectLoadClose::requested() { return qEnvironmentVariable("MOVRANT_TEST_CONNECT_LOAD_CLOSE") == "1"; }

ConnectLoadClose::ConnectLoadClose(ConfigGuiApp &window, int limitMs)
    : m_window(window)
{
    // The run log says when the load's values have reached the controls.
    connect(runlog::relay(), &runlog::Relay::messageWritten, this, [this](const QString &message) {
        if (!m_loaded && message.startsWith(QLatin1String("Loaded device info: "))) {
            m_loaded = true;
            finish();
        }
    });
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this, limitMs] {
        print("No load within ", limitMs, " ms: closing the window");
        finish();
    });
    m_limit.start(limitMs);
    QTimer::singleShot(0, &m_window, [this] { m_window.pbConnect->click(); });
}

// Closed from the event loop, not from inside the slot that logged the load.
void ConnectLoadClose::finish()
{
    m_limit.stop();
    QTimer::singleShot(0, &m_window, [this] { m_window.close(); });
}
