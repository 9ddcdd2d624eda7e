/*
 * Runs one read against a scripted server that floods the line, once per URL scheme, then checks
 * the exit code, the message, the log size and that no output file exists.
 */
#include "CliProcess.h"
#include "ScriptedServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// movrant-cli against serial servers that misbehave: it ends with the reason
// in words, never by a crash, and its run log stays small.
class TestCliHostileServers : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    CliProcess m_cli;

    qint64 runLogBytes() const
    {
        qint64 bytes = 0;
        const QDir logs(m_dir.filePath(QStringLiteral("log")));
        // Only files directly in the directory count; if it doesn't exist, the list is empty and
        // the sum 0.
        for (const QFileInfo &file : logs.entryInfoList(QDir::Files))
            bytes += file.size();
        return bytes;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // runLogBytes() looks for "log" below this same directory.
        m_cli.workingDirectory = m_dir.path();
        m_cli.clock = QStringLiteral("2019-12-03T14:05:09");
    }

    void readEndsWithTheReasonWhenTheServerFloods_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("raw") << "tcp";
        QTest::newRow("rfc2217") << "rfc2217";
    }
    void readEndsWithTheReasonWhenTheServerFloods()
    {
        QFETCH(QString, scheme);
        ScriptedServer server(
            [scheme](int connection) {
                // The raw row skips this and floods straight away.
                if (scheme == QLatin1String("rfc2217"))
                    ScriptedServer::negotiate(connection);
                ScriptedServer::flood(connection);
            },
            scheme);
        // The rows share m_dir, so an earlier row's logs would count towards this row's limit.
        QDir(m_dir.filePath(QStringLiteral("log"))).removeRecursively();
        const CliProcess::Run read = m_cli.run({QStringLiteral("--port"), server.url(), QStringLiteral("--quiet"),
                                                QStringLiteral("read"), QStringLiteral("-o"),
                                                m_dir.filePath(QStringLiteral("converter.cfg"))});
        QCOMPARE(read.exitCode, 1);
        const QString reason = server.url().section(QStringLiteral("//"), 1) + QStringLiteral(": the serial server sent ");
        // The byte count between the two fragments varies, so each is matched separately.
        QVERIFY2(read.transcript().contains(reason) && read.transcript().contains(QStringLiteral(" bytes without a pause")),
                 qPrintable(read.transcript()));
        QVERIFY2(runLogBytes() < 1024 * 1024, qPrintable(QString::number(runLogBytes())));
        // A failed read must not leave even a partial configuration behind.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("converter.cfg"))));
    }
};

QTEST_GUILESS_MAIN(TestCliHostileServers)
#include "tst_cli_hostile_servers.moc"
