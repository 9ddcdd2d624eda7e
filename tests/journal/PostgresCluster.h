#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway PostgreSQL cluster for one test: initialised in a temporary
// folder, listening on a free port of 127.0.0.1 with trust authentication,
// removed again at the end. As root it runs as "nobody", since the server
// refuses to run as root.
class PostgresCluster {
public:
    ~PostgresCluster();

    // The server's programs, or empty when no PostgreSQL server is installed.
    static QString binDirectory();

    bool create(QString *error);
    bool start(QString *error);
    bool stop(QString *error);

    QString url() const;
    int port() const { return m_port; }

private:
    bool runAsOwner(const QString &program, const QStringList &arguments, QString *error) const;
    QString dataDirectory() const;

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_running = false;
};
