#pragma once

#include <QObject>
#include <QTimer>

class ConfigGuiApp;

// A hook for checking an installed tool without anyone at the window: with
// MOVRANT_TEST_CONNECT_LOAD_CLOSE=1 in the environment the window presses
// Connect as soon as it runs (on the port MOVRANT_PORT preselects) and closes
// itself once the automatic load has finished, or when the limit passed.
class ConnectLoadClose : public QObject {
    Q_OBJECT
public:
    static constexpr int LOAD_LIMIT_MS = 30000;

    static bool requested();
    explicit ConnectLoadClose(ConfigGuiApp &window, int limitMs = LOAD_LIMIT_MS);

    // 0 when the load finished, 1 when the window closed without it.
    int exitCode() const { return m_loaded ? 0 : 1; }

private:
    void finish();

    ConfigGuiApp &m_window;
    QTimer m_limit;
    bool m_loaded = false;
};
