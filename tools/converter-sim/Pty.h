#pragma once

#include <QString>

// The pseudo-terminal that stands in for the converter's serial adapter.
// The simulator keeps a slave descriptor of its own open for as long as the
// line exists, so the master never sees a hang-up when the tool closes and
// reopens the line.
namespace sim {

class Pty {
public:
    Pty() = default;
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    // Opens a non-blocking master and a raw slave; links linkPath (when not
    // empty) to the slave.
    bool open(const QString &linkPath, QString *error);
    void close();

    int master() const { return master_; }
    QString slavePath() const { return slavePath_; }

    // Writes what the line takes now; the rest is lost, as on a UART whose
    // reader does not keep up.
    void write(const QByteArray &bytes) const;

    // Stops the output of the tool's end with software flow control, as
    // another program that holds the port may; resumeOutput undoes it.
    void stopOutput() const;
    void resumeOutput() const;

private:
    bool fail(QString *error, const QString &what);

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString linkPath_;
};

} // namespace sim
