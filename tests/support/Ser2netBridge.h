#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real ser2net publishing a device (the simulator's pseudo-terminal) on a
// free TCP port of 127.0.0.1, raw or with RFC 2217, from a configuration
// file of its own. Ended when the bridge goes.
class Ser2netBridge {
public:
    enum class Mode { Raw, Rfc2217 };

    // The installed ser2net, or empty.
    static QString program();

    Ser2netBridge() = default;
    ~Ser2netBridge();
    Ser2netBridge(const Ser2netBridge &) = delete;
    Ser2netBridge &operator=(const Ser2netBridge &) = delete;

    // Returns once the port takes connections.
    bool start(const QString &devicePath, Mode mode, QString *error);
    // rfc2217://127.0.0.1:PORT or tcp://127.0.0.1:PORT
    QString url() const;
    // Ends ser2net at once (SIGKILL), as when the serial server dies.
    void kill();

private:
    bool startOnce(const QString &devicePath, QString *error);

    Mode m_mode = Mode::Raw;
    quint16 m_port = 0;
    QTemporaryDir m_dir;
    QProcess m_process;
};
