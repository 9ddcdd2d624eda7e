#include "ConverterSim.h"
#include "MemoryLinePort.h"
#include "MemoryPeer.h"
#include "link/SerialLine.h"

#include <QtTest>

#include <memory>

namespace {
const QByteArray PING = QByteArray("CONFIG") + QByteArray(45, char(0xFF));
}

// A serial line opened on a port of the caller's, here the in-memory line
// the protocol and worker tests run on: what they rely on is that an answer
// never waits for a thread to be scheduled, and that the converter's own
// later bytes and its unplugging reach the line as on a real port.
class TestMemoryLine : public QObject {
    Q_OBJECT
private slots:
    void answerIsWaitingWhenTheWriteReturns()
    {
        const auto peer = std::make_shared<MemoryPeer>();
        peer->setDefaultAnswer("PONG MBUS\r\n");
        SerialLine line;
        QString error;
        QVERIFY2(line.open(QStringLiteral("memory:peer"), MemoryLinePort::maker(peer), &error), qPrintable(error));
        QCOMPARE(line.portName(), QStringLiteral("memory:peer"));
        for (int exchange = 0; exchange < 200; ++exchange) {
            QVERIFY(line.write(PING, &error));
            QCOMPARE(line.bytesWaiting(&error), qint64(11));
            QByteArray answer;
            QVERIFY(line.read(11, &answer, &error));
            QCOMPARE(answer, QByteArray("PONG MBUS\r\n"));
        }
        QCOMPARE(peer->frames().size(), 200);
    }

    void converterRestartsAndIsUnpluggedAsOnAPort()
    {
        const auto converter = std::make_shared<sim::ConverterSim>();
        QString error;
        QVERIFY2(converter->startInMemory(&error), qPrintable(error));
        SerialLine line;
        QVERIFY2(line.open(QStringLiteral("memory:converter"), MemoryLinePort::maker(converter), &error),
                 qPrintable(error));

        // The banner comes unasked, with nothing written to fetch it.
        converter->restart();
        QTRY_COMPARE(line.bytesWaiting(&error), qint64(QByteArray("BOOTLOADER v1.2\r\n").size()));
        QVERIFY(line.discardBuffers(&error));
        converter->restart();
        QVERIFY(line.write(PING, &error));
        QCOMPARE(line.bytesWaiting(&error), qint64(0));  // silent while it restarts

        converter->unplug();
        QTRY_VERIFY(line.isLost());
        QVERIFY(!line.write(PING, &error));
        QVERIFY(!error.isEmpty());
        line.close();
        QVERIFY(!line.open(QStringLiteral("memory:converter"), MemoryLinePort::maker(converter), &error));
        QVERIFY(!line.isOpen());
    }

    void portThatCannotBeMadeIsRefused()
    {
        SerialLine line;
        QString error;
        const SerialLine::PortMaker refuse = [](SerialLinePort::Events, QObject *, UiText *refusal) {
            *refusal = UiText::plain(QStringLiteral("no such transport"));
            return std::unique_ptr<SerialLinePort>();
        };
        QVERIFY(!line.open(QStringLiteral("memory:none"), refuse, &error));
        QCOMPARE(error, QStringLiteral("no such transport"));
        QVERIFY(!line.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestMemoryLine)
#include "tst_memory_line.moc"
